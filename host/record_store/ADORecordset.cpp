#include "ADORecordset.h"

namespace Tavrel
{
namespace
{
char AsciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Compares a lower-case column name with a name in any case (ASCII only: column
// names are plain identifiers).
bool SameName(const std::string& lowered, const char* name)
{
    size_t i = 0;
    for (; name[i]; ++i)
    {
        if (i >= lowered.size() || lowered[i] != AsciiLower(name[i]))
            return false;
    }
    return i == lowered.size();
}
} // namespace

int CADORecordset::OpenSql(CADODatabase* connection, const CString& sql, int /*option*/,
                           const SqlParams& params)
{
    CloseSet();
    if (!connection)
    {
        m_lastError = "no database";
        return 0;
    }
    m_db = connection;
    if (!connection->Query(sql, params, m_rows))
    {
        m_lastError = connection->GetLastError();
        return 0;
    }
    m_open = true;
    m_row = 0;
    m_rowCount = m_rows.Rows();
    return 1;
}

int CADORecordset::OpenSql(const CString& sql, const SqlParams& params)
{
    return OpenSql(m_db, sql, 0, params);
}

int CADORecordset::RowCount() const
{
    return m_open ? static_cast<int>(m_rowCount) : -1;
}

bool CADORecordset::IsEOF() const
{
    return !m_open || m_row >= m_rowCount;
}

int CADORecordset::NextRow()
{
    if (IsEOF())
        return 0;
    ++m_row;
    return IsEOF() ? 0 : 1;
}

int CADORecordset::MoveFirst()
{
    m_row = 0;
    return IsEOF() ? 0 : 1;
}

void CADORecordset::CloseSet()
{
    m_open = false;
    m_rows.Clear();
    m_row = 0;
    m_rowCount = 0;
}

const SqlValue* CADORecordset::Cell(const char* column) const
{
    if (IsEOF() || !column)
        return nullptr;
    // Records read their columns in table order, so the column after the last one
    // read is tried first.
    const size_t w = m_rows.Width();
    size_t c = m_hint < w ? m_hint : 0;
    for (size_t k = 0; k < w; ++k)
    {
        if (SameName(m_rows.columns[c], column))
        {
            m_hint = c + 1;
            return &m_rows.cells[m_row * w + c];
        }
        if (++c == w)
            c = 0;
    }
    return nullptr;
}

// Each read starts from the column's empty value, so a field that cannot be read never
// keeps what an earlier row put there.
int CADORecordset::ReadField(const char* column, int& value) const
{
    value = 0;
    const SqlValue* v = Cell(column);
    if (!v)
        return 0;
    if (std::holds_alternative<SqlNull>(*v))
        return 1;
    int i = 0;
    if (!ToInt(*v, i))
        return 0;
    value = i;
    return 1;
}

int CADORecordset::ReadField(const char* column, long& value) const
{
    int i = 0;
    const int ok = ReadField(column, i);
    value = i;
    return ok;
}

int CADORecordset::ReadField(const char* column, double& value) const
{
    value = 0.0;
    const SqlValue* v = Cell(column);
    if (!v)
        return 0;
    if (std::holds_alternative<SqlNull>(*v))
        return 1;
    double d = 0.0;
    if (!ToDouble(*v, d))
        return 0;
    value = d;
    return 1;
}

int CADORecordset::ReadField(const char* column, CString& value) const
{
    value.clear();
    const SqlValue* v = Cell(column);
    if (!v)
        return 0;
    if (std::holds_alternative<SqlNull>(*v))
        return 1;
    // Text is copied once, from the cell into the value.
    if (const std::string* text = std::get_if<std::string>(v))
    {
        value.assign(*text);
        return 1;
    }
    std::string s;
    if (!ToText(*v, s))
        return 0;
    value = std::move(s);
    return 1;
}

void CADORecordset::BeginEdit()
{
    m_written.clear();
    m_editing = true;
}

void CADORecordset::EndEdit()
{
    m_written.clear();
    m_editing = false;
}

int CADORecordset::Write(const char* column, SqlValue value)
{
    if (!m_editing || !column || !*column)
        return 0;
    for (auto& w : m_written)
    {
        if (SameName(w.first, column))
        {
            w.second = std::move(value);
            return 1;
        }
    }
    std::string lowered(column);
    for (char& c : lowered)
        c = AsciiLower(c);
    m_written.emplace_back(std::move(lowered), std::move(value));
    return 1;
}

int CADORecordset::WriteField(const char* column, int value)
{
    return Write(column, value);
}

int CADORecordset::WriteField(const char* column, long value)
{
    return Write(column, static_cast<int>(value));
}

int CADORecordset::WriteField(const char* column, double value)
{
    return Write(column, value);
}

int CADORecordset::WriteField(const char* column, const CString& value)
{
    return Write(column, std::string(value));
}

int CADORecordset::WriteField(const char* column, const char* value)
{
    return Write(column, std::string(value ? value : ""));
}
} // namespace Tavrel
