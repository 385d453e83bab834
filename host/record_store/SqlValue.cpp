#include "SqlValue.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace Tavrel
{
bool ToInt(const SqlValue& v, int& out)
{
    if (const int* i = std::get_if<int>(&v))
    {
        out = *i;
        return true;
    }
    if (const double* d = std::get_if<double>(&v))
    {
        if (!std::isfinite(*d) || *d < std::numeric_limits<int>::min() ||
            *d > std::numeric_limits<int>::max())
            return false;
        out = static_cast<int>(*d);
        return true;
    }
    if (const std::string* s = std::get_if<std::string>(&v))
    {
        if (s->empty())
            return false;
        errno = 0;
        char* end = nullptr;
        const long long n = std::strtoll(s->c_str(), &end, 10);
        if (errno != 0 || *end != '\0' || n < std::numeric_limits<int>::min() ||
            n > std::numeric_limits<int>::max())
        {
            double d = 0;
            return ToDouble(v, d) && ToInt(SqlValue(d), out);
        }
        out = static_cast<int>(n);
        return true;
    }
    return false;
}

bool ToDouble(const SqlValue& v, double& out)
{
    if (const double* d = std::get_if<double>(&v))
    {
        out = *d;
        return true;
    }
    if (const int* i = std::get_if<int>(&v))
    {
        out = *i;
        return true;
    }
    if (const std::string* s = std::get_if<std::string>(&v))
    {
        if (s->empty())
            return false;
        char* end = nullptr;
        const double d = std::strtod(s->c_str(), &end);
        if (*end != '\0')
            return false;
        out = d;
        return true;
    }
    return false;
}

bool ToText(const SqlValue& v, std::string& out)
{
    if (const std::string* s = std::get_if<std::string>(&v))
    {
        out = *s;
        return true;
    }
    if (const int* i = std::get_if<int>(&v))
    {
        out = std::to_string(*i);
        return true;
    }
    if (const double* d = std::get_if<double>(&v))
    {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.17g", *d);
        out = buf;
        return true;
    }
    return false;
}
} // namespace Tavrel
