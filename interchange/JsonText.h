#pragma once
// A small JSON reader that keeps the line of every value, so that an error in an
// imported catalog can name the line and field (general JSON libraries keep no
// positions), and the writing helpers of the catalog's JSON. Numbers are read and
// written exactly: a double is written in the shortest form that reads back to it.

#include "CatalogDocument.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace envcat::interchange
{
struct JsonValue
{
    enum class Kind
    {
        Null,
        Bool,
        Number,
        String,
        Array,
        Object
    };
    Kind kind = Kind::Null;
    bool boolean = false;
    double number = 0.0;
    std::string text;                                       // String
    std::vector<JsonValue> items;                           // Array
    std::vector<std::pair<std::string, JsonValue>> members; // Object, in file order
    int line = 0;

    // The member of an object, or null when absent.
    const JsonValue* Find(std::string_view key) const;
};

// Parses a whole UTF-8 document (RFC 8259; a leading byte-order mark is allowed).
// Throws InputError with the file and line on malformed input, on a key given
// twice in one object, on invalid UTF-8 and on nesting deeper than 64 levels.
JsonValue ParseJson(std::string_view text, const std::string& file);

// The reading position in a JSON text, with the readers of single tokens; shared by
// the tree parser and the cursor. The token readers expect to stand at their token
// (after SkipSpace); errors throw InputError with the file and the current line.
class JsonScanner
{
public:
    // Skips a leading byte-order mark.
    JsonScanner(std::string_view text, const std::string& file);

    // Throws when the text is not UTF-8.
    void CheckUtf8() const;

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
    char Peek() // the next character after white space, '\0' at the end
    {
        SkipSpace();
        return m_pos < m_s.size() ? m_s[m_pos] : '\0';
    }
    bool Consume(char c) // takes c when it is next
    {
        if (Peek() != c)
            return false;
        ++m_pos;
        return true;
    }
    int Line() const { return m_line; }

    void String(std::string& out); // at '"': the string's text into out
    double Number();               // at '-' or a digit
    bool Literal(std::string_view word);
    [[noreturn]] void Fail(const std::string& message) const;

protected:
    // Goes on where another scanner of the same text stands.
    void MoveTo(const JsonScanner& other)
    {
        m_pos = other.m_pos;
        m_line = other.m_line;
    }

    std::string_view m_s;
    const std::string& m_file;
    size_t m_pos = 0;
    int m_line = 1;
};

// Reading a document token by token, for readers that build their own objects
// straight from the text (a tree of JsonValue costs more than the catalog it
// holds). Every method skips white space first.
class JsonCursor : private JsonScanner
{
public:
    // Checks that the text is UTF-8 and skips a leading byte-order mark.
    JsonCursor(std::string_view text, const std::string& file);

    using JsonScanner::Consume;
    using JsonScanner::Fail;
    using JsonScanner::Line; // the line of the next character (after Peek)
    using JsonScanner::Peek;
    std::string String() // at '"'
    {
        std::string out;
        String(out);
        return out;
    }
    void String(std::string& out) // at '"', into out (keeping its storage)
    {
        SkipSpace();
        JsonScanner::String(out);
    }
    double Number() // at '-' or a digit
    {
        SkipSpace();
        return JsonScanner::Number();
    }
    bool Literal(std::string_view word) // takes true, false or null when next
    {
        SkipSpace();
        return JsonScanner::Literal(word);
    }
    JsonValue Value(int depth); // any value, as a tree
    void End();                 // nothing but white space may follow
};

// Appends s as a JSON string (quotes, backslashes and control characters escaped,
// everything else as UTF-8 bytes).
void AppendJsonString(std::string& out, std::string_view s);

// Writes the shortest text that reads back as exactly v, the text std::to_chars
// writes, at out (room for 32 characters); gives its end. Whole numbers and numbers of
// up to three decimals, most of a catalog's, take a short way.
char* WriteShortestNumber(char* out, double v);

// The offset of the first byte that is not part of valid UTF-8 (overlong forms and
// surrogates count as invalid); npos when all of s is valid.
size_t FirstInvalidUtf8(std::string_view s);
inline bool IsValidUtf8(std::string_view s)
{
    return FirstInvalidUtf8(s) == std::string_view::npos;
}

// Appends the code point cp (below U+110000) as UTF-8.
void AppendUtf8(std::string& out, unsigned cp);

// The line (from 1) on which the byte at offset lies.
int LineOf(std::string_view text, size_t offset);
} // namespace envcat::interchange
