#include "CliCommon.h"

#include "ADODatabase.h"
#include "CQVDBGlobalSetting.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace cli
{
Args::Args(const std::vector<std::string>& args, const std::vector<std::string>& valueOptions,
           const std::vector<std::string>& flags)
{
    auto known = [](const std::vector<std::string>& list, const std::string& n)
    { return std::find(list.begin(), list.end(), n) != list.end(); };
    for (size_t i = 0; i < args.size(); ++i)
    {
        const std::string& a = args[i];
        if (a.size() < 3 || a.compare(0, 2, "--") != 0)
        {
            if (!a.empty() && a[0] == '-' && a != "-")
                throw Error("unknown option " + a);
            m_positional.push_back(a);
            continue;
        }
        std::string name = a.substr(2), value;
        const auto eq = name.find('=');
        const bool inlineValue = eq != std::string::npos;
        if (inlineValue)
        {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        if (known(flags, name))
        {
            if (inlineValue)
                throw Error("option --" + name + " takes no value");
            m_values.emplace_back(name, "");
        }
        else if (known(valueOptions, name))
        {
            if (!inlineValue)
            {
                if (i + 1 >= args.size())
                    throw Error("option --" + name + " needs a value");
                value = args[++i];
            }
            m_values.emplace_back(name, value);
        }
        else
        {
            throw Error("unknown option --" + name);
        }
    }
}

bool Args::Has(const std::string& name) const
{
    for (const auto& v : m_values)
        if (v.first == name)
            return true;
    return false;
}

std::string Args::Get(const std::string& name, const std::string& def) const
{
    // The last occurrence wins, as with most command-line tools.
    for (auto it = m_values.rbegin(); it != m_values.rend(); ++it)
        if (it->first == name)
            return it->second;
    return def;
}

double Args::GetDouble(const std::string& name, double def) const
{
    if (!Has(name))
        return def;
    const std::string v = Get(name);
    char* end = nullptr;
    const double d = std::strtod(v.c_str(), &end);
    if (v.empty() || *end != '\0' || !std::isfinite(d))
        throw Error("option --" + name + " needs a number, got '" + v + "'");
    return d;
}

int Args::GetInt(const std::string& name, int def) const
{
    if (!Has(name))
        return def;
    const std::string v = Get(name);
    char* end = nullptr;
    const long n = std::strtol(v.c_str(), &end, 10);
    if (v.empty() || *end != '\0' || n < INT32_MIN || n > INT32_MAX)
        throw Error("option --" + name + " needs an integer, got '" + v + "'");
    return static_cast<int>(n);
}

std::string OneLine(const std::string& text)
{
    std::string out;
    for (char c : text)
    {
        const bool space = c == '\n' || c == '\r' || c == '\t';
        if (space && (out.empty() || out.back() == ' '))
            continue;
        out += space ? ' ' : c;
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

void OpenCatalog(const std::string& uri)
{
    CQVDBGlobalSetting* s = CQVDBGlobalSetting::GetGlobalSetting();
    const CString target = uri.empty() ? s->GetDatabaseUri() : CString(uri);
    if (!s->OpenDatabase(target))
        throw Error("cannot open database " + Tavrel::RedactUri(target) + ": " +
                        OneLine(s->GetLastError()),
                    1);
}

std::string Fixed(double v, int decimals)
{
    if (std::isnan(v))
        return "-";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}
} // namespace cli
