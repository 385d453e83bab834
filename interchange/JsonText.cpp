#include "JsonText.h"

#include <charconv>
#include <cmath>
#include <set>

namespace envcat::interchange
{
const JsonValue* JsonValue::Find(std::string_view key) const
{
    for (const auto& m : members)
    {
        if (m.first == key)
            return &m.second;
    }
    return nullptr;
}

int LineOf(std::string_view text, size_t offset)
{
    int line = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i)
        line += text[i] == '\n';
    return line;
}

size_t FirstInvalidUtf8(std::string_view s)
{
    const auto* begin = reinterpret_cast<const unsigned char*>(s.data());
    const auto* p = begin;
    const auto* end = p + s.size();
    while (p < end)
    {
        const unsigned c = *p;
        if (c < 0x80)
        {
            ++p;
            continue;
        }
        int n = 0;
        unsigned cp = 0;
        if (c >= 0xC2 && c <= 0xDF)
            n = 1, cp = c & 0x1F;
        else if (c >= 0xE0 && c <= 0xEF)
            n = 2, cp = c & 0x0F;
        else if (c >= 0xF0 && c <= 0xF4)
            n = 3, cp = c & 0x07;
        else
            return static_cast<size_t>(p - begin);
        if (end - p <= n)
            return static_cast<size_t>(p - begin);
        for (int i = 1; i <= n; ++i)
        {
            if ((p[i] & 0xC0) != 0x80)
                return static_cast<size_t>(p - begin);
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        if ((n == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
            (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return static_cast<size_t>(p - begin);
        p += n + 1;
    }
    return std::string_view::npos;
}

void AppendJsonString(std::string& out, std::string_view s)
{
    static const char* const kHex = "0123456789abcdef";
    out += '"';
    for (const char ch : s)
    {
        const auto c = static_cast<unsigned char>(ch);
        switch (c)
        {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20 || c == 0x7F)
            {
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 15];
            }
            else
            {
                out += ch;
            }
        }
    }
    out += '"';
}

namespace
{
class Parser
{
public:
    Parser(std::string_view text, const std::string& file) : m_s(text), m_file(file)
    {
        if (m_s.substr(0, 3) == "\xEF\xBB\xBF")
            m_pos = 3;
    }

    JsonValue Document()
    {
        const size_t bad = FirstInvalidUtf8(m_s);
        if (bad != std::string_view::npos)
            throw InputError({m_file, LineOf(m_s, bad)}, "", "the file is not valid UTF-8 text");
        SkipSpace();
        JsonValue v = Value(0);
        SkipSpace();
        if (m_pos != m_s.size())
            Fail("unexpected text after the end of the document");
        return v;
    }

private:
    [[noreturn]] void Fail(const std::string& message)
    {
        throw InputError({m_file, m_line}, "", "malformed JSON: " + message);
    }

    void SkipSpace()
    {
        while (m_pos < m_s.size())
        {
            const char c = m_s[m_pos];
            if (c == '\n')
                ++m_line;
            else if (c != ' ' && c != '\t' && c != '\r')
                return;
            ++m_pos;
        }
    }

    bool Literal(std::string_view word)
    {
        if (m_s.substr(m_pos, word.size()) != word)
            return false;
        m_pos += word.size();
        return true;
    }

    JsonValue Value(int depth)
    {
        if (depth >= 64)
            Fail("nested more than 64 levels deep");
        if (m_pos >= m_s.size())
            Fail("the document ends where a value was expected");
        JsonValue v;
        v.line = m_line;
        const char c = m_s[m_pos];
        if (c == '{')
            Object(v, depth);
        else if (c == '[')
            Array(v, depth);
        else if (c == '"')
        {
            v.kind = JsonValue::Kind::String;
            v.text = String();
        }
        else if (c == '-' || (c >= '0' && c <= '9'))
        {
            v.kind = JsonValue::Kind::Number;
            v.number = Number();
        }
        else if (Literal("true"))
            v.kind = JsonValue::Kind::Bool, v.boolean = true;
        else if (Literal("false"))
            v.kind = JsonValue::Kind::Bool;
        else if (Literal("null"))
            v.kind = JsonValue::Kind::Null;
        else
            Fail(std::string("unexpected character '") + c + "'");
        return v;
    }

    void Object(JsonValue& v, int depth)
    {
        v.kind = JsonValue::Kind::Object;
        ++m_pos;
        SkipSpace();
        if (m_pos < m_s.size() && m_s[m_pos] == '}')
        {
            ++m_pos;
            return;
        }
        std::set<std::string> keys;
        for (;;)
        {
            SkipSpace();
            if (m_pos >= m_s.size() || m_s[m_pos] != '"')
                Fail("a member name in double quotes was expected");
            std::string key = String();
            if (!keys.insert(key).second)
                Fail("the member \"" + key + "\" is given twice");
            SkipSpace();
            if (m_pos >= m_s.size() || m_s[m_pos] != ':')
                Fail("':' was expected after the member name \"" + key + "\"");
            ++m_pos;
            SkipSpace();
            JsonValue member = Value(depth + 1);
            v.members.emplace_back(std::move(key), std::move(member));
            SkipSpace();
            if (m_pos < m_s.size() && m_s[m_pos] == ',')
            {
                ++m_pos;
                continue;
            }
            if (m_pos < m_s.size() && m_s[m_pos] == '}')
            {
                ++m_pos;
                return;
            }
            Fail("',' or '}' was expected");
        }
    }

    void Array(JsonValue& v, int depth)
    {
        v.kind = JsonValue::Kind::Array;
        ++m_pos;
        SkipSpace();
        if (m_pos < m_s.size() && m_s[m_pos] == ']')
        {
            ++m_pos;
            return;
        }
        for (;;)
        {
            SkipSpace();
            v.items.push_back(Value(depth + 1));
            SkipSpace();
            if (m_pos < m_s.size() && m_s[m_pos] == ',')
            {
                ++m_pos;
                continue;
            }
            if (m_pos < m_s.size() && m_s[m_pos] == ']')
            {
                ++m_pos;
                return;
            }
            Fail("',' or ']' was expected");
        }
    }

    unsigned Hex4()
    {
        if (m_pos + 4 > m_s.size())
            Fail("a \\u escape needs four hex digits");
        unsigned v = 0;
        for (int i = 0; i < 4; ++i)
        {
            const char c = m_s[m_pos++];
            v <<= 4;
            if (c >= '0' && c <= '9')
                v |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f')
                v |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                v |= static_cast<unsigned>(c - 'A' + 10);
            else
                Fail("a \\u escape needs four hex digits");
        }
        return v;
    }

    static void AppendUtf8(std::string& out, unsigned cp)
    {
        if (cp < 0x80)
            out += static_cast<char>(cp);
        else if (cp < 0x800)
        {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
        else if (cp < 0x10000)
        {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
        else
        {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    std::string String()
    {
        ++m_pos; // the opening quote
        std::string out;
        for (;;)
        {
            if (m_pos >= m_s.size())
                Fail("a string is not closed");
            const char c = m_s[m_pos++];
            if (c == '"')
                return out;
            if (static_cast<unsigned char>(c) < 0x20)
                Fail("a string holds a raw control character (a line break must be written \\n)");
            if (c != '\\')
            {
                out += c;
                continue;
            }
            if (m_pos >= m_s.size())
                Fail("a string is not closed");
            const char e = m_s[m_pos++];
            switch (e)
            {
            case '"':
            case '\\':
            case '/':
                out += e;
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u':
            {
                unsigned cp = Hex4();
                if (cp >= 0xD800 && cp <= 0xDBFF)
                {
                    if (m_s.substr(m_pos, 2) != "\\u")
                        Fail("a \\u escape holds half a surrogate pair");
                    m_pos += 2;
                    const unsigned low = Hex4();
                    if (low < 0xDC00 || low > 0xDFFF)
                        Fail("a \\u escape holds half a surrogate pair");
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                }
                else if (cp >= 0xDC00 && cp <= 0xDFFF)
                    Fail("a \\u escape holds half a surrogate pair");
                AppendUtf8(out, cp);
                break;
            }
            default:
                Fail(std::string("unknown escape \\") + e);
            }
        }
    }

    double Number()
    {
        const size_t start = m_pos;
        auto digit = [&] { return m_pos < m_s.size() && m_s[m_pos] >= '0' && m_s[m_pos] <= '9'; };
        if (m_s[m_pos] == '-')
            ++m_pos;
        if (!digit())
            Fail("a number needs a digit");
        if (m_s[m_pos] == '0')
            ++m_pos;
        else
            while (digit())
                ++m_pos;
        if (m_pos < m_s.size() && m_s[m_pos] == '.')
        {
            ++m_pos;
            if (!digit())
                Fail("a number needs a digit after the decimal point");
            while (digit())
                ++m_pos;
        }
        if (m_pos < m_s.size() && (m_s[m_pos] == 'e' || m_s[m_pos] == 'E'))
        {
            ++m_pos;
            if (m_pos < m_s.size() && (m_s[m_pos] == '+' || m_s[m_pos] == '-'))
                ++m_pos;
            if (!digit())
                Fail("a number needs a digit in its exponent");
            while (digit())
                ++m_pos;
        }
        double v = 0.0;
        const auto r = std::from_chars(m_s.data() + start, m_s.data() + m_pos, v);
        if (r.ec != std::errc() || !std::isfinite(v))
            Fail("the number " + std::string(m_s.substr(start, m_pos - start)) +
                 " is out of range");
        return v;
    }

    std::string_view m_s;
    const std::string& m_file;
    size_t m_pos = 0;
    int m_line = 1;
};
} // namespace

JsonValue ParseJson(std::string_view text, const std::string& file)
{
    return Parser(text, file).Document();
}
} // namespace envcat::interchange
