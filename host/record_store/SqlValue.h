#pragma once
// A value bound to a statement placeholder or read from a result column.

#include <string>
#include <variant>
#include <vector>

namespace Tavrel
{
struct SqlNull
{
};

// Bytes read from a BLOB column. They read as text (their bytes) but never as a
// number. It is a string, so a visitor's text case takes it where no case of its own
// is given (binding it as text).
struct SqlBlob : std::string
{
};

using SqlValue = std::variant<SqlNull, int, double, std::string, SqlBlob>;
// Values for the placeholders "?" of a statement, in order.
using SqlParams = std::vector<SqlValue>;

// Visitor from one lambda per kind, for std::visit over a SqlValue: a kind without a
// lambda fails to compile instead of falling into a default case.
template <class... Fs> struct Overloaded : Fs...
{
    using Fs::operator()...;
};
template <class... Fs> Overloaded(Fs...) -> Overloaded<Fs...>;

// Rows of a query: column names in lower case and the cells row by row.
struct ResultSet
{
    std::vector<std::string> columns;
    std::vector<SqlValue> cells;

    size_t Width() const { return columns.size(); }
    size_t Rows() const { return columns.empty() ? 0 : cells.size() / columns.size(); }
    void Clear()
    {
        columns.clear();
        cells.clear();
    }
};

// Conversions of a column value. A number column holds a number: an integer or real
// value, or a text that is a plain decimal number as a whole (Nerova::ParsePlainDecimal;
// SQLite keeps such a text when a
// column has no numeric type). Anything else — hex ("0x1"), blanks, "inf", "nan", an
// infinite or NaN real, a number out of range, a blob, other text — is damaged data:
// the conversion gives
// false and `out` is left alone. An integer must also be whole and within 32 bits.
bool ToInt(const SqlValue& v, int& out);
bool ToDouble(const SqlValue& v, double& out);
// Any value but NULL as text.
bool ToText(const SqlValue& v, std::string& out);
} // namespace Tavrel
