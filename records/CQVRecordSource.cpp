#include "CQVRecordSource.h"

#include "CatalogHistory.h"
#include "CatalogSchema.h"
#include "RecordDatabase.h"

#include <string>

namespace
{
using envcat::DatabaseOr;

const CString kColumns = "ID, RecordKind, RecordId, Document, Edition, Note";

// One row of a select of kColumns; false for a damaged row.
bool RowOf(const Tavrel::ResultSet& rs, std::size_t r, int& id, CQVRecordSource& out)
{
    const Tavrel::SqlValue* c = &rs.cells[r * rs.Width()];
    std::string kind, document, edition, note;
    if (!Tavrel::ToInt(c[0], id) || !Tavrel::ToText(c[1], kind) ||
        !Tavrel::ToInt(c[2], out.RecordId) || !Tavrel::ToText(c[3], document) ||
        !Tavrel::ToText(c[4], edition) || !Tavrel::ToText(c[5], note))
        return false;
    out.RecordKind = kind;
    out.Document = document;
    out.Edition = edition;
    out.Note = note;
    return true;
}

// The row of one record: rowId 0 when it has none.
int Find(Tavrel::CADODatabase* db, const char* kind, int recordId, int& rowId, CQVRecordSource& out)
{
    rowId = 0;
    out = CQVRecordSource(kind, recordId);
    if (!db->TableExists(envcat::kSourceTable))
        return 1;
    Tavrel::ResultSet rs;
    if (!db->Query("select " + kColumns + " from " + envcat::kSourceTable +
                       " where RecordKind=? and RecordId=?",
                   {std::string(kind), recordId}, rs))
        return 0;
    return rs.Rows() == 0 || RowOf(rs, 0, rowId, out);
}
} // namespace

CString CQVRecordSource::GetText() const
{
    CString text = Document;
    if (!Edition.empty())
        text += (text.empty() ? "" : " ") + Edition;
    if (!Note.empty())
        text += (text.empty() ? "" : "；") + Note;
    return text;
}

const char* CQVRecordSource::GetTableName()
{
    return envcat::kSourceTable;
}

bool CQVRecordSource::IsKept(Tavrel::CADODatabase* db)
{
    db = DatabaseOr(db);
    return db && db->IsOpen() && db->TableExists(envcat::kSourceTable);
}

int CQVRecordSource::Read(const char* kind, int recordId, CQVRecordSource& out,
                          Tavrel::CADODatabase* db)
{
    db = DatabaseOr(db);
    int rowId = 0;
    return db && db->IsOpen() && Find(db, kind, recordId, rowId, out);
}

int CQVRecordSource::ReadAll(const char* kind, std::map<int, CQVRecordSource>& out,
                             Tavrel::CADODatabase* db)
{
    db = DatabaseOr(db);
    if (!db || !db->IsOpen())
        return 0;
    if (!db->TableExists(envcat::kSourceTable))
        return 1;
    Tavrel::ResultSet rs;
    if (!db->Query("select " + kColumns + " from " + envcat::kSourceTable +
                       " where RecordKind=? order by RecordId",
                   {std::string(kind)}, rs))
        return 0;
    for (std::size_t r = 0; r < rs.Rows(); ++r)
    {
        int id = 0;
        CQVRecordSource row;
        if (!RowOf(rs, r, id, row))
            return 0;
        out[row.RecordId] = row;
    }
    return 1;
}

int CQVRecordSource::Store(const CQVRecordSource& source, Tavrel::CADODatabase* db)
{
    db = DatabaseOr(db);
    const CString kind = source.RecordKind;
    if (!db || !db->IsOpen() || source.RecordId <= 0 ||
        (kind != kMaterial && kind != kConstruction))
        return 0;
    if (!db->TableExists(envcat::kSourceTable))
        return 1;
    Tavrel::CADOTransaction unit(db);
    int rowId = 0;
    CQVRecordSource stored;
    if (!unit.IsActive() || !Find(db, kind.c_str(), source.RecordId, rowId, stored))
        return 0;
    if (rowId && source.IsEmpty())
    {
        if (!Nerova::RecordedDelete(db, envcat::kSourceTable, "ID", rowId))
            return 0;
    }
    else if (!source.IsEmpty() && !(rowId && stored.SameTexts(source)))
    {
        const Nerova::WrittenFields texts = {{"Document", std::string(source.Document)},
                                             {"Edition", std::string(source.Edition)},
                                             {"Note", std::string(source.Note)}};
        long long affected = 0;
        int added = 0;
        if (rowId)
        {
            if (!Nerova::RecordedUpdate(db, envcat::kSourceTable, texts, rowId, affected) ||
                affected != 1)
                return 0;
        }
        else
        {
            Nerova::WrittenFields fields = {{"RecordKind", std::string(kind)},
                                            {"RecordId", source.RecordId}};
            fields.insert(fields.end(), texts.begin(), texts.end());
            if (!Nerova::RecordedInsert(db, envcat::kSourceTable, fields, added))
                return 0;
        }
    }
    return unit.Commit();
}

int CQVRecordSource::Remove(const char* kind, int recordId, Tavrel::CADODatabase* db)
{
    return Store(CQVRecordSource(kind, recordId), db);
}

int CQVRecordSource::Copy(const char* kind, int fromId, int toId, Tavrel::CADODatabase* db)
{
    CQVRecordSource source;
    if (!Read(kind, fromId, source, db))
        return 0;
    source.RecordId = toId;
    return Store(source, db);
}
