#include "ConnInfo.h"

#include <libpq-fe.h>

#include <cctype>
#include <cstring>
#include <vector>

namespace Tavrel
{
namespace
{
const std::string kHidden = "***";

struct Span
{
    size_t begin = std::string::npos;
    size_t end = std::string::npos;
    bool Found() const { return begin != std::string::npos; }
};

bool EqualsNoCase(const std::string& a, const char* b)
{
    const size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != b[i])
            return false;
    return true;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Percent-decodes as far as the escapes are valid; a bad escape stays as written.
std::string Decode(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i)
    {
        if (s[i] == '%' && i + 2 < s.size() && HexValue(s[i + 1]) >= 0 && HexValue(s[i + 2]) >= 0)
        {
            out += static_cast<char>(HexValue(s[i + 1]) * 16 + HexValue(s[i + 2]));
            i += 2;
        }
        else
        {
            out += s[i];
        }
    }
    return out;
}

// Where the authority (user:password@host…) of a URI starts: after "scheme:" and
// however many slashes or backslashes the user typed ("postgresql:/u:pw@h",
// "postgresql:u:pw@h" and "postgres:///u:pw@h" hide their passwords too). npos when
// the text has no scheme, or is a SQLite URI (its path is no authority).
size_t AuthorityStart(const std::string& uri)
{
    size_t i = 0;
    while (i < uri.size() && (std::isalnum(static_cast<unsigned char>(uri[i])) ||
                              (i > 0 && std::strchr("+.-", uri[i]))))
        ++i;
    if (i == 0 || i >= uri.size() || uri[i] != ':' ||
        !std::isalpha(static_cast<unsigned char>(uri[0])))
        return std::string::npos;
    if (EqualsNoCase(uri.substr(0, i), "sqlite"))
        return std::string::npos;
    ++i;
    while (i < uri.size() && (uri[i] == '/' || uri[i] == '\\'))
        ++i;
    return i;
}

// The password of scheme://user:password@host…, taken generously: from the first ':'
// of the user part to the last '@' before the query, so a raw '@', '/' or a bad
// escape in the password is still all hidden. Over-hiding an odd URI is harmless.
Span UserinfoPassword(const std::string& uri, size_t authority)
{
    Span span;
    size_t c = authority;
    while (c < uri.size() && std::strchr(":/@?#", uri[c]) == nullptr)
        ++c;
    if (c >= uri.size() || uri[c] != ':')
        return span;
    const size_t firstAt = uri.find('@', c + 1);
    if (firstAt == std::string::npos)
        return span; // host:port
    size_t query = uri.find('?', firstAt);
    if (query == std::string::npos)
        query = uri.size();
    span.begin = c + 1;
    span.end = uri.rfind('@', query - 1);
    return span;
}

// The value spans of "password=" parameters in a URI's query (the key may be
// percent-encoded, as libpq decodes keys too).
std::vector<Span> QueryPasswords(const std::string& uri, size_t from)
{
    std::vector<Span> spans;
    size_t q = uri.find('?', from);
    if (q == std::string::npos)
        return spans;
    size_t p = q + 1;
    while (p <= uri.size())
    {
        size_t amp = uri.find('&', p);
        if (amp == std::string::npos)
            amp = uri.size();
        const size_t eq = uri.find('=', p);
        if (eq != std::string::npos && eq < amp &&
            EqualsNoCase(Decode(uri.substr(p, eq - p)), "password"))
        {
            // A raw '&' in the password: the pieces after it that are no key=value
            // pair belong to it too.
            size_t end = amp;
            while (end < uri.size())
            {
                size_t next = uri.find('&', end + 1);
                if (next == std::string::npos)
                    next = uri.size();
                if (uri.find('=', end + 1) < next)
                    break;
                end = next;
            }
            spans.push_back({eq + 1, end});
            amp = end;
        }
        p = amp + 1;
    }
    return spans;
}

// The value spans of password=value in a key/value connection string.
std::vector<Span> KeyValuePasswords(const std::string& text)
{
    std::vector<Span> spans;
    size_t p = 0;
    while (p < text.size())
    {
        while (p < text.size() && std::isspace(static_cast<unsigned char>(text[p])))
            ++p;
        size_t k = p;
        while (k < text.size() && text[k] != '=' &&
               !std::isspace(static_cast<unsigned char>(text[k])))
            ++k;
        const std::string key = text.substr(p, k - p);
        while (k < text.size() && std::isspace(static_cast<unsigned char>(text[k])))
            ++k;
        if (k >= text.size() || text[k] != '=')
        {
            p = k + 1;
            continue;
        }
        ++k;
        while (k < text.size() && std::isspace(static_cast<unsigned char>(text[k])))
            ++k;
        size_t v = k;
        if (v < text.size() && text[v] == '\'')
        {
            ++v;
            while (v < text.size() && text[v] != '\'')
                v += text[v] == '\\' ? 2 : 1;
            v = std::min(v + 1, text.size());
        }
        else
        {
            while (v < text.size() && !std::isspace(static_cast<unsigned char>(text[v])))
                ++v;
        }
        if (EqualsNoCase(key, "password"))
            spans.push_back({k, v});
        p = v;
    }
    return spans;
}

std::vector<Span> PasswordSpans(const std::string& uri)
{
    const size_t authority = AuthorityStart(uri);
    if (authority == std::string::npos)
    {
        if (uri.rfind("sqlite:", 0) == 0)
            return {};
        return KeyValuePasswords(uri);
    }
    std::vector<Span> spans;
    const Span user = UserinfoPassword(uri, authority);
    if (user.Found())
        spans.push_back(user);
    for (const Span& s : QueryPasswords(uri, user.Found() ? user.end : authority))
        spans.push_back(s);
    return spans;
}

// Every form in which the URI's passwords may turn up in a message.
std::vector<std::string> Secrets(const std::string& uri)
{
    std::vector<std::string> secrets;
    auto add = [&](const std::string& s)
    {
        if (!s.empty())
            secrets.push_back(s);
    };
    for (const Span& s : PasswordSpans(uri))
    {
        std::string raw = uri.substr(s.begin, s.end - s.begin);
        if (raw.size() >= 2 && raw.front() == '\'' && raw.back() == '\'')
            add(raw.substr(1, raw.size() - 2));
        add(Decode(raw));
        add(raw);
    }
    // libpq's own reading of it, for a URI it can parse.
    char* err = nullptr;
    if (PQconninfoOption* opts = PQconninfoParse(uri.c_str(), &err))
    {
        for (PQconninfoOption* o = opts; o->keyword; ++o)
            if (o->val && std::strcmp(o->keyword, "password") == 0)
                add(o->val);
        PQconninfoFree(opts);
    }
    PQfreemem(err);
    return secrets;
}

void ReplaceAll(std::string& text, const std::string& what, const std::string& with)
{
    if (what.empty())
        return;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + with.size()))
        text.replace(p, what.size(), with);
}
} // namespace

std::string RedactUri(const std::string& uri)
{
    std::string out = uri;
    const std::vector<Span> spans = PasswordSpans(uri);
    // From the back, so earlier spans keep their positions.
    for (auto it = spans.rbegin(); it != spans.rend(); ++it)
        out.replace(it->begin, it->end - it->begin, kHidden);
    return out;
}

std::string ScrubSecrets(const std::string& message, const std::string& uri)
{
    const std::vector<std::string> secrets = Secrets(uri);
    if (secrets.empty())
        return message;
    std::string out = message;
    ReplaceAll(out, uri, RedactUri(uri));
    // libpq quotes the values it complains about; such a value may be part of a
    // password (a URI it split at a raw '@' or '&'). Hide any quoted text that a
    // password contains, and any password inside quoted text.
    std::string scrubbed;
    size_t p = 0;
    while (p < out.size())
    {
        const size_t open = out.find('"', p);
        if (open == std::string::npos)
        {
            scrubbed += out.substr(p);
            break;
        }
        const size_t close = out.find('"', open + 1);
        if (close == std::string::npos)
        {
            scrubbed += out.substr(p);
            break;
        }
        scrubbed += out.substr(p, open + 1 - p);
        std::string quoted = out.substr(open + 1, close - open - 1);
        bool partOfSecret = false;
        for (const std::string& s : secrets)
        {
            partOfSecret = partOfSecret || (!quoted.empty() && s.find(quoted) != std::string::npos);
            ReplaceAll(quoted, s, kHidden);
        }
        scrubbed += (partOfSecret ? kHidden : quoted) + '"';
        p = close + 1;
    }
    // Unquoted, a password is hidden wherever it stands; a very short one only where
    // it stands as a word, so the rest of the message stays readable.
    for (const std::string& s : secrets)
    {
        if (s.size() >= 4)
        {
            ReplaceAll(scrubbed, s, kHidden);
            continue;
        }
        for (size_t q = scrubbed.find(s); q != std::string::npos; q = scrubbed.find(s, q + 1))
        {
            const bool startsWord =
                q == 0 || !std::isalnum(static_cast<unsigned char>(scrubbed[q - 1]));
            const size_t e = q + s.size();
            const bool endsWord =
                e >= scrubbed.size() || !std::isalnum(static_cast<unsigned char>(scrubbed[e]));
            if (startsWord && endsWord)
                scrubbed.replace(q, s.size(), kHidden);
        }
    }
    return scrubbed;
}

bool PostgresConnectString(const std::string& uri, std::string& conninfo, std::string& error)
{
    // libpq ends the password at the first '@' and shows the rest as the host name in
    // its errors; a raw '@' in a password must be written %40.
    const size_t authority = AuthorityStart(uri);
    if (authority != std::string::npos)
    {
        const Span user = UserinfoPassword(uri, authority);
        if (user.Found() && uri.find('@', user.begin) < user.end)
        {
            error = "malformed PostgreSQL URI: write '@' in a user name or password as %40";
            return false;
        }
    }
    char* err = nullptr;
    PQconninfoOption* opts = PQconninfoParse(uri.c_str(), &err);
    if (!opts)
    {
        error = "malformed PostgreSQL URI: " + ScrubSecrets(err ? err : "", uri);
        while (!error.empty() && (error.back() == '\n' || error.back() == ' '))
            error.pop_back();
        PQfreemem(err);
        return false;
    }
    conninfo.clear();
    // Bounds of our own unless the URI sets them: the connection's wait, and TCP
    // keepalives with a user timeout, so a server or network that vanishes while the
    // connection is idle (a dialog left open) is noticed within about a minute.
    struct Default
    {
        const char* keyword;
        std::string value;
        bool given;
    };
    Default defaults[] = {
        {"connect_timeout", std::to_string(kDefaultConnectTimeoutSeconds), false},
        {"keepalives", "1", false},
        {"keepalives_idle", std::to_string(kKeepaliveIdleSeconds), false},
        {"keepalives_interval", std::to_string(kKeepaliveIntervalSeconds), false},
        {"keepalives_count", std::to_string(kKeepaliveCount), false},
        {"tcp_user_timeout", std::to_string(kTcpUserTimeoutMs), false},
    };
    auto add = [&](const char* keyword, const char* value)
    {
        std::string v;
        for (const char* c = value; *c; ++c)
        {
            if (*c == '\\' || *c == '\'')
                v += '\\';
            v += *c;
        }
        conninfo += std::string(conninfo.empty() ? "" : " ") + keyword + "='" + v + "'";
    };
    for (PQconninfoOption* o = opts; o->keyword; ++o)
    {
        if (!o->val)
            continue;
        for (Default& d : defaults)
            d.given = d.given || std::strcmp(o->keyword, d.keyword) == 0;
        add(o->keyword, o->val);
    }
    PQconninfoFree(opts);
    for (const Default& d : defaults)
        if (!d.given)
            add(d.keyword, d.value.c_str());
    return true;
}
} // namespace Tavrel
