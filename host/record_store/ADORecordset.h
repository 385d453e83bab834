#pragma once
// Rows of one query, read column by column, and the write buffer a record fills when
// it stores itself. Column names are matched without regard to case (PostgreSQL
// reports unquoted names in lower case). Closed by its destructor.

#include "ADODatabase.h"

#include <utility>
#include <vector>

namespace Tavrel
{
class CADORecordset
{
public:
    CADORecordset() = default;
    explicit CADORecordset(CADODatabase* db) : m_db(db) {}
    ~CADORecordset() { CloseSet(); }
    CADORecordset(const CADORecordset&) = delete;
    CADORecordset& operator=(const CADORecordset&) = delete;

    // Runs the query on the connection and positions on the first row. The option
    // is accepted for the host's signature and has no effect. Nonzero on success.
    int OpenSql(CADODatabase* connection, const CString& sql, int option,
                const SqlParams& params = {});
    // The same on the database the recordset is bound to.
    int OpenSql(const CString& sql, const SqlParams& params = {});

    bool IsOpen() const { return m_open; }
    // The exact number of rows; -1 when no query is open.
    int RowCount() const;
    bool IsEOF() const;
    // Moves to the next row; zero when that passes the last row.
    int NextRow();
    int MoveFirst();
    void CloseSet();

    // Reads a column of the current row. The value is reset to its empty value (0,
    // "") first; a NULL reads as that empty value. Zero when no row is current, the
    // column is missing, or it holds no value of that kind (text in a number column).
    int ReadField(const char* column, int& value) const;
    int ReadField(const char* column, long& value) const;
    int ReadField(const char* column, double& value) const;
    int ReadField(const char* column, CString& value) const;

    // The write buffer. BeginEdit empties it; WriteField appends (or replaces) a
    // column value; zero when no edit was begun.
    void BeginEdit();
    bool IsEditing() const { return m_editing; }
    int WriteField(const char* column, int value);
    int WriteField(const char* column, long value);
    int WriteField(const char* column, double value);
    int WriteField(const char* column, const CString& value);
    int WriteField(const char* column, const char* value);
    const std::vector<std::pair<std::string, SqlValue>>& GetWrittenFields() const
    {
        return m_written;
    }
    void EndEdit();

    CADODatabase* GetDatabase() const { return m_db; }
    const CString& GetLastError() const { return m_lastError; }

private:
    const SqlValue* Cell(const char* column) const;
    int Write(const char* column, SqlValue value);

    CADODatabase* m_db = nullptr;
    ResultSet m_rows;
    bool m_open = false;
    size_t m_row = 0;
    size_t m_rowCount = 0;
    mutable size_t m_hint = 0; // where the next column look-up starts
    bool m_editing = false;
    std::vector<std::pair<std::string, SqlValue>> m_written;
    CString m_lastError;
};
} // namespace Tavrel
