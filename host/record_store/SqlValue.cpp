#include "SqlValue.h"

#include "NumberText.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace Tavrel
{
namespace
{
bool WholeInt(double d, int& out)
{
    if (!std::isfinite(d) || d != std::trunc(d) || d < std::numeric_limits<int>::min() ||
        d > std::numeric_limits<int>::max())
        return false;
    out = static_cast<int>(d);
    return true;
}
} // namespace

bool ToInt(const SqlValue& v, int& out)
{
    if (const int* i = std::get_if<int>(&v))
    {
        out = *i;
        return true;
    }
    double d = 0;
    return ToDouble(v, d) && WholeInt(d, out);
}

bool ToDouble(const SqlValue& v, double& out)
{
    if (const double* d = std::get_if<double>(&v))
    {
        // PostgreSQL stores "NaN" and "Infinity" in a double column, and SQLite turns
        // an overflowing text into infinity: neither is a value of the catalog.
        if (!std::isfinite(*d))
            return false;
        out = *d;
        return true;
    }
    if (const int* i = std::get_if<int>(&v))
    {
        out = *i;
        return true;
    }
    if (const std::string* s = std::get_if<std::string>(&v))
        return Nerova::ParsePlainDecimal(*s, out);
    return false; // NULL or a blob
}

bool ToText(const SqlValue& v, std::string& out)
{
    if (const std::string* s = std::get_if<std::string>(&v))
    {
        out = *s;
        return true;
    }
    if (const SqlBlob* b = std::get_if<SqlBlob>(&v))
    {
        out = *b;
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
