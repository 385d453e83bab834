#include "JsonText.h"

#include "NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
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
            // Runs of ASCII, eight bytes at a time.
            ++p;
            std::uint64_t word = 0;
            while (end - p >= 8 && (std::memcpy(&word, p, 8), (word & 0x8080808080808080u) == 0))
                p += 8;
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

char* WriteShortestNumber(char* out, double v)
{
    static const double kScale[] = {1.0, 10.0, 100.0, 1000.0};
    static const long long kPowers[] = {1, 10, 100, 1000};
    const double a = std::fabs(v);
    // Below 10^12 two decimals of up to three places read as different doubles, so
    // the digits of a decimal that reads back as v, trailing zeros dropped, are the
    // shortest form and the only one of that length; it is written in fixed notation
    // where that is not longer than the scientific one, as to_chars chooses.
    for (int k = 0; a < 1e12 && k < 4; ++k)
    {
        const double scaled = a * kScale[k];
        if (scaled != std::floor(scaled))
            continue;
        long long digits = static_cast<long long>(scaled);
        if (static_cast<double>(digits) / kScale[k] != a)
            break;
        int decimals = k;
        while (decimals > 0 && digits % 10 == 0)
        {
            digits /= 10;
            --decimals;
        }
        char text[24];
        char* end = std::to_chars(text, text + sizeof text, digits).ptr;
        const int length = static_cast<int>(end - text);
        if (decimals == 0)
        {
            int significant = length;
            while (significant > 1 && text[significant - 1] == '0')
                --significant;
            if (length > significant + (significant > 1) + 4) // "d.ddde+XX" is shorter
                break;
        }
        if (std::signbit(v))
            *out++ = '-';
        if (decimals == 0)
            return std::copy(text, end, out);
        // The whole part, the point and the decimals with their leading zeros.
        out = std::to_chars(out, out + 16, digits / kPowers[decimals]).ptr;
        *out++ = '.';
        long long fraction = digits % kPowers[decimals];
        for (int d = decimals - 1; d >= 0; --d)
        {
            out[d] = static_cast<char>('0' + fraction % 10);
            fraction /= 10;
        }
        return out + decimals;
    }
    return std::to_chars(out, out + 32, v).ptr;
}

void AppendJsonString(std::string& out, std::string_view s)
{
    static const char* const kHex = "0123456789abcdef";
    out += '"';
    size_t plain = 0; // start of the run of characters that need no escape
    for (size_t i = 0; i < s.size(); ++i)
    {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c != '"' && c != '\\' && c != 0x7F)
            continue;
        out.append(s.data() + plain, i - plain);
        plain = i + 1;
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
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    out.append(s.data() + plain, s.size() - plain);
    out += '"';
}

JsonScanner::JsonScanner(std::string_view text, const std::string& file) : m_s(text), m_file(file)
{
    if (m_s.substr(0, 3) == "\xEF\xBB\xBF")
        m_pos = 3;
}

void JsonScanner::CheckUtf8() const
{
    const size_t bad = FirstInvalidUtf8(m_s);
    if (bad != std::string_view::npos)
        throw InputError({m_file, LineOf(m_s, bad)}, "", "the file is not valid UTF-8 text");
}

void JsonScanner::Fail(const std::string& message) const
{
    throw InputError({m_file, m_line}, "", "malformed JSON: " + message);
}

bool JsonScanner::Literal(std::string_view word)
{
    if (m_s.substr(m_pos, word.size()) != word)
        return false;
    m_pos += word.size();
    return true;
}

namespace
{
unsigned Hex4(std::string_view s, size_t& pos, const JsonScanner& at)
{
    if (pos + 4 > s.size())
        at.Fail("a \\u escape needs four hex digits");
    unsigned v = 0;
    for (int i = 0; i < 4; ++i)
    {
        const char c = s[pos++];
        v <<= 4;
        if (c >= '0' && c <= '9')
            v |= static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f')
            v |= static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            v |= static_cast<unsigned>(c - 'A' + 10);
        else
            at.Fail("a \\u escape needs four hex digits");
    }
    return v;
}
} // namespace

void AppendUtf8(std::string& out, unsigned cp)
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

void JsonScanner::String(std::string& out)
{
    ++m_pos; // the opening quote
    // The common case: no escape before the closing quote.
    size_t end = m_pos;
    while (end < m_s.size() && m_s[end] != '"' && m_s[end] != '\\' &&
           static_cast<unsigned char>(m_s[end]) >= 0x20)
        ++end;
    out.assign(m_s.data() + m_pos, end - m_pos);
    m_pos = end;
    for (;;)
    {
        if (m_pos >= m_s.size())
            Fail("a string is not closed");
        const char c = m_s[m_pos++];
        if (c == '"')
            return;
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
            unsigned cp = Hex4(m_s, m_pos, *this);
            if (cp >= 0xD800 && cp <= 0xDBFF)
            {
                if (m_s.substr(m_pos, 2) != "\\u")
                    Fail("a \\u escape holds half a surrogate pair");
                m_pos += 2;
                const unsigned low = Hex4(m_s, m_pos, *this);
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

double JsonScanner::Number()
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
    if (!Nerova::ParsePlainDecimal(m_s.substr(start, m_pos - start), v))
        Fail("the number " + std::string(m_s.substr(start, m_pos - start)) + " is out of range");
    return v;
}

namespace
{
// The whole document, or one value of it, as a tree.
class JsonParser : public JsonScanner
{
public:
    using JsonScanner::JsonScanner;
    explicit JsonParser(const JsonScanner& at) : JsonScanner(at) {}

    JsonValue Document()
    {
        CheckUtf8();
        SkipSpace();
        JsonValue v = Value(0);
        SkipSpace();
        if (m_pos != m_s.size())
            Fail("unexpected text after the end of the document");
        return v;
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
            String(v.text);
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

private:
    // Members and items are gathered in a scratch list per depth and moved into the
    // value at its end, so each object and array allocates once.
    template <class T> std::vector<T>& Scratch(std::vector<std::vector<T>>& lists, int depth)
    {
        if (lists.size() <= static_cast<size_t>(depth))
            lists.resize(depth + 1);
        lists[depth].clear();
        return lists[depth];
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
        Scratch(m_members, depth);
        std::set<std::string> keys; // only for objects with many members
        for (;;)
        {
            SkipSpace();
            if (m_pos >= m_s.size() || m_s[m_pos] != '"')
                Fail("a member name in double quotes was expected");
            std::string key;
            String(key);
            bool twice = false;
            auto& list = m_members[depth];
            if (list.size() < 16)
            {
                for (const auto& m : list)
                    twice = twice || m.first == key;
            }
            else
            {
                if (keys.empty())
                    for (const auto& m : list)
                        keys.insert(m.first);
                twice = keys.count(key) != 0;
            }
            if (twice)
                Fail("the member \"" + key + "\" is given twice");
            SkipSpace();
            if (m_pos >= m_s.size() || m_s[m_pos] != ':')
                Fail("':' was expected after the member name \"" + key + "\"");
            ++m_pos;
            SkipSpace();
            JsonValue member = Value(depth + 1);
            m_members[depth].emplace_back(std::move(key), std::move(member));
            if (!keys.empty())
                keys.insert(m_members[depth].back().first);
            SkipSpace();
            if (m_pos < m_s.size() && m_s[m_pos] == ',')
            {
                ++m_pos;
                continue;
            }
            if (m_pos < m_s.size() && m_s[m_pos] == '}')
            {
                ++m_pos;
                auto& done = m_members[depth];
                v.members.assign(std::make_move_iterator(done.begin()),
                                 std::make_move_iterator(done.end()));
                done.clear();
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
        Scratch(m_items, depth);
        for (;;)
        {
            SkipSpace();
            JsonValue item = Value(depth + 1);
            m_items[depth].push_back(std::move(item));
            SkipSpace();
            if (m_pos < m_s.size() && m_s[m_pos] == ',')
            {
                ++m_pos;
                continue;
            }
            if (m_pos < m_s.size() && m_s[m_pos] == ']')
            {
                ++m_pos;
                auto& done = m_items[depth];
                v.items.assign(std::make_move_iterator(done.begin()),
                               std::make_move_iterator(done.end()));
                done.clear();
                return;
            }
            Fail("',' or ']' was expected");
        }
    }

    std::vector<std::vector<std::pair<std::string, JsonValue>>> m_members;
    std::vector<std::vector<JsonValue>> m_items;
};
} // namespace

JsonValue ParseJson(std::string_view text, const std::string& file)
{
    return JsonParser(text, file).Document();
}

JsonCursor::JsonCursor(std::string_view text, const std::string& file) : JsonScanner(text, file)
{
    CheckUtf8();
}

JsonValue JsonCursor::Value(int depth)
{
    SkipSpace();
    JsonParser tree(*this);
    JsonValue v = tree.Value(depth);
    MoveTo(tree);
    return v;
}

void JsonCursor::End()
{
    if (Peek() != '\0')
        Fail("unexpected text after the end of the document");
}
} // namespace envcat::interchange
