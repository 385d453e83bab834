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

using SqlValue = std::variant<SqlNull, int, double, std::string>;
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

// Tolerant conversions: SQLite reports expression columns (count(*), max(x)) as text
// and stores whatever it is given, so numbers may arrive as text or as the other
// numeric kind. Each gives false when the value has no number of that kind.
bool ToInt(const SqlValue& v, int& out);
bool ToDouble(const SqlValue& v, double& out);
bool ToText(const SqlValue& v, std::string& out);
} // namespace Tavrel
