#include "CliCommon.h"

#include "ADODatabase.h"
#include "CQVDBGlobalSetting.h"
#include "CatalogSchema.h"
#include "NumberText.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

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
            if (value.find_first_not_of(" \t\r\n\v\f") == std::string::npos)
                throw Error("option --" + name + " needs a value, got an empty one");
            m_values.emplace_back(name, value);
        }
        else
        {
            throw Error("unknown option --" + name);
        }
    }
}

std::optional<std::string> TakeOptionalValue(std::vector<std::string>& args,
                                             const std::string& name, const std::string& bare)
{
    std::optional<std::string> value;
    const std::string option = "--" + name;
    for (size_t i = 0; i < args.size();)
    {
        if (args[i] == option)
        {
            const bool given = i + 1 < args.size() && args[i + 1].rfind("-", 0) != 0;
            value = given ? args[i + 1] : bare;
            args.erase(args.begin() + static_cast<long>(i),
                       args.begin() + static_cast<long>(i + (given ? 2 : 1)));
        }
        else if (args[i].rfind(option + "=", 0) == 0)
        {
            value = args[i].substr(option.size() + 1);
            args.erase(args.begin() + static_cast<long>(i));
        }
        else
        {
            ++i;
            continue;
        }
        if (value->find_first_not_of(" \t\r\n\v\f") == std::string::npos)
            throw Error("option " + option + " needs a value, got an empty one");
    }
    return value;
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
    double d = 0;
    if (!Nerova::ParsePlainDecimal(v, d))
        throw Error("option --" + name + " needs a number, got '" + v + "'");
    return d;
}

double Args::GetPositive(const std::string& name, double def) const
{
    const double d = GetDouble(name, def);
    if (!(d > 0.0))
        throw Error("option --" + name + " needs a number greater than 0, got '" + Get(name) + "'");
    return d;
}

int Args::GetInt(const std::string& name, int def) const
{
    if (!Has(name))
        return def;
    const std::string v = Get(name);
    int n = 0;
    if (!Nerova::ParsePlainInteger(v, n))
        throw Error("option --" + name + " needs an integer, got '" + v + "'");
    return n;
}

std::string WriteFailure(Tavrel::CADODatabase* db, const std::string& error)
{
    return db && db->IsWriteConflict() ? kWriteConflictText : OneLine(error);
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

std::string Printable(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
    {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
        {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", byte);
            out += escape;
        }
        else
        {
            out += c;
        }
    }
    return out;
}

void OpenCatalog(const std::string& uri, OpenMode mode)
{
    CQVDBGlobalSetting* s = CQVDBGlobalSetting::GetGlobalSetting();
    const CString target = uri.empty() ? s->GetDatabaseUri() : CString(uri);
    if (!s->OpenDatabase(target, mode == OpenMode::Create))
    {
        const std::string why = OneLine(s->GetLastError());
        if (why.rfind("no catalog at ", 0) == 0)
            throw Error(why + " (envcat init creates one)", 1);
        throw Error("cannot open database " + Tavrel::RedactUri(target) + ": " + why, 1);
    }
    if (mode != OpenMode::Existing)
        return;
    Tavrel::CADODatabase* db = s->GetLoadParamDatabase();
    for (const CString& table : envcat::CatalogTableNames())
    {
        bool exists = false;
        if (!db->FindTable(table, exists))
            throw Error("cannot look for the catalog tables in " + Tavrel::RedactUri(target) +
                            ": " + OneLine(db->GetLastError()),
                        1);
        if (!exists)
            throw Error("the catalog tables are missing in " + Tavrel::RedactUri(target) +
                            " (run envcat init)",
                        1);
    }
}

CatalogSnapshot::CatalogSnapshot(const std::string& uri)
{
    OpenCatalog(uri);
    m_db = CQVDBGlobalSetting::GetGlobalSetting()->GetLoadParamDatabase();
    m_snapshot = std::make_unique<Tavrel::CADOReadSnapshot>(m_db);
    if (!m_snapshot->IsActive())
        throw Error("cannot start a read transaction: " + OneLine(m_db->GetLastError()), 1);
    m_failures = m_db->GetFailureCount();
}

void CatalogSnapshot::ThrowIfReadFailed(const std::string& what)
{
    if (m_db->GetFailureCount() == m_failures)
        return;
    Fail(what);
}

void CatalogSnapshot::Fail(const std::string& what)
{
    m_failures = m_db->GetFailureCount();
    throw Error(what + ": " + OneLine(m_db->GetLastError()), 1);
}

namespace
{
template <class Json> std::string Dump(const Json& j, int indent)
{
    try
    {
        return j.dump(indent);
    }
    catch (const nlohmann::json::type_error&) // 316: a string that is not UTF-8
    {
        static bool told = false;
        if (!told)
            std::fprintf(stderr, "envcat: some names are not valid UTF-8 (a legacy code "
                                 "page?); their bad bytes are shown as U+FFFD\n");
        told = true;
        return j.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
    }
}
} // namespace

std::string DumpJson(const nlohmann::json& j, int indent)
{
    return Dump(j, indent);
}

std::string DumpJson(const nlohmann::ordered_json& j, int indent)
{
    return Dump(j, indent);
}

namespace
{
std::string& OutputFailure()
{
    static std::string why;
    return why;
}
} // namespace

void Output::Check()
{
    if (!OutputFailure().empty())
        throw OutputFailed(OutputFailure());
    if (std::ferror(stdout))
    {
        OutputFailure() = errno ? std::strerror(errno) : "write error";
        throw OutputFailed(OutputFailure());
    }
}

void Output::Write(std::string_view bytes)
{
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size())
        OutputFailure() = errno ? std::strerror(errno) : "write error";
    Check();
}

void Output::Printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    errno = 0;
    const int n = std::vfprintf(stdout, format, args);
    va_end(args);
    if (n < 0)
        OutputFailure() = errno ? std::strerror(errno) : "write error";
    Check();
}

void JsonStream::Open(char bracket)
{
    NextItem();
    Output::Write(std::string_view(&bracket, 1));
    m_open.push_back({bracket == '{' ? '}' : ']', false});
}

void JsonStream::NextItem()
{
    if (m_afterKey || m_open.empty())
    {
        m_afterKey = false;
        return;
    }
    Container& c = m_open.back();
    Output::Write(c.any ? ",\n" : "\n");
    c.any = true;
    Output::Write(Indent());
}

void JsonStream::Key(const char* key)
{
    NextItem();
    Output::Write(DumpJson(nlohmann::json(key), -1));
    Output::Write(": ");
    m_afterKey = true;
}

void JsonStream::Put(const std::string& dumped)
{
    NextItem();
    // The value's own lines moved in to the depth it stands at.
    const std::string indent = Indent();
    size_t from = 0;
    for (size_t nl; (nl = dumped.find('\n', from)) != std::string::npos; from = nl + 1)
    {
        Output::Write(std::string_view(dumped).substr(from, nl + 1 - from));
        Output::Write(indent);
    }
    Output::Write(std::string_view(dumped).substr(from));
}

void JsonStream::End()
{
    const Container c = m_open.back();
    m_open.pop_back();
    if (c.any)
    {
        Output::Write("\n");
        Output::Write(Indent());
    }
    Output::Write(std::string_view(&c.close, 1));
    if (m_open.empty())
        Output::Write("\n");
}

std::string Fixed(double v, int decimals)
{
    // Text output never shows "inf" or "nan": a value that is not a number is "-".
    if (!std::isfinite(v))
        return "-";
    if (std::fabs(v) >= 1e15)
    {
        char buf[64];
        const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
        return std::string(buf, r.ptr);
    }
    decimals = std::clamp(decimals, 0, 17);
    char buf[64]; // below 1e15: 16 digits, sign, point and at most 17 decimals
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

std::string Today()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

bool EndsWithPdf(const std::string& path)
{
    if (path.size() < 4)
        return false;
    std::string ext = path.substr(path.size() - 4);
    for (char& ch : ext)
        ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
    return ext == ".pdf";
}
} // namespace cli
