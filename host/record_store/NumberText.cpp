#include "NumberText.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

bool Nerova::ParseWholeNumber(const CString& text, double& value)
{
    CString t = text;
    t.Trim();
    if (t.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(t.c_str(), &end);
    // strtod also takes "inf", "nan" and "infinity": no quantity typed here is one.
    if (end != t.c_str() + t.size() || errno == ERANGE || !std::isfinite(v))
        return false;
    value = v;
    return true;
}
