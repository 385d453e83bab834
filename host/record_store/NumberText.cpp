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
    // strtod also reads hexadecimal ("0x10" as 16): nobody types a thickness so, and
    // taking it would turn a slip into a plausible number.
    if (t.find_first_of("xX") != CString::npos)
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
