#pragma once
// A small JSON reader that keeps the line of every value, so that an error in an
// imported catalog can name the line and field (general JSON libraries keep no
// positions), and the writing helpers of the catalog's JSON. Numbers are read and
// written exactly: a double is written in the shortest form that reads back to it.

#include "CatalogDocument.h"

#include <memory>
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

class JsonParser;

// Reading a document token by token, for readers that build their own objects
// straight from the text (a tree of JsonValue costs more than the catalog it
// holds). Every method skips white space first; errors throw InputError with the
// file and the current line, as ParseJson's do.
class JsonCursor
{
public:
    // Checks that the text is UTF-8 and skips a leading byte-order mark.
    JsonCursor(std::string_view text, const std::string& file);
    ~JsonCursor();
    JsonCursor(const JsonCursor&) = delete;
    JsonCursor& operator=(const JsonCursor&) = delete;

    char Peek();                         // the next character, '\0' at the end
    int Line() const;                    // the line of the next character (after Peek)
    bool Consume(char c);                // takes c when it is next
    std::string String();                // at '"'
    double Number();                     // at '-' or a digit
    bool Literal(std::string_view word); // takes true, false or null when next
    JsonValue Value(int depth);          // any value, as a tree
    void End();                          // nothing but white space may follow
    [[noreturn]] void Fail(const std::string& message);

private:
    std::unique_ptr<JsonParser> m_p;
};

// Appends s as a JSON string (quotes, backslashes and control characters escaped,
// everything else as UTF-8 bytes).
void AppendJsonString(std::string& out, std::string_view s);

// The offset of the first byte that is not part of valid UTF-8 (overlong forms and
// surrogates count as invalid); npos when all of s is valid.
size_t FirstInvalidUtf8(std::string_view s);
inline bool IsValidUtf8(std::string_view s)
{
    return FirstInvalidUtf8(s) == std::string_view::npos;
}

// The line (from 1) on which the byte at offset lies.
int LineOf(std::string_view text, size_t offset);
} // namespace envcat::interchange
