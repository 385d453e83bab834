#pragma once
// Where the values of a material or a construction come from, kept in a table of our
// own keyed by the record's kind and ID (the host's tables have no column for it):
// the document — a standard with its table ("GB 50176-2016 附录B 表B.1"), a
// manufacturer's data sheet ("某厂 产品样本") —, its edition ("2024") and a free note.
// A catalog made before the table existed keeps no sources: nothing is read from it
// and nothing is written to it.

#include "ADODatabase.h"
#include "CString.h"

#include <map>

class CQVRecordSource
{
public:
    // The kinds of record that have a source.
    static constexpr const char* kMaterial = "material";
    static constexpr const char* kConstruction = "construction";

    CQVRecordSource() = default;
    CQVRecordSource(const char* kind, int recordId, const CString& document = CString(),
                    const CString& edition = CString(), const CString& note = CString())
        : RecordKind(kind), RecordId(recordId), Document(document), Edition(edition), Note(note)
    {
    }

    CString RecordKind; // kMaterial or kConstruction
    int RecordId = 0;   // the material's or the construction's ID
    CString Document;
    CString Edition;
    CString Note;

    // No text at all: the record has no source (and keeps no row).
    bool IsEmpty() const { return Document.empty() && Edition.empty() && Note.empty(); }
    // The texts, the same in both.
    bool SameTexts(const CQVRecordSource& other) const
    {
        return Document == other.Document && Edition == other.Edition && Note == other.Note;
    }
    // One line for a list: document and edition, then the note after "；"; the parts
    // that are empty left out.
    CString GetText() const;

    // The source table's name.
    static const char* GetTableName();
    // True when the catalog has the source table. Zero from IsKept only says no; use
    // Read to tell a failed read.
    static bool IsKept(Tavrel::CADODatabase* db = nullptr);
    // Reads the source of one record into out (RecordKind and RecordId set, the texts
    // empty when it has none or the catalog keeps no sources). Zero when the database
    // cannot be read.
    static int Read(const char* kind, int recordId, CQVRecordSource& out,
                    Tavrel::CADODatabase* db = nullptr);
    // The sources of every record of the kind that has one, by record ID. Zero when
    // the database cannot be read.
    static int ReadAll(const char* kind, std::map<int, CQVRecordSource>& out,
                       Tavrel::CADODatabase* db = nullptr);
    // Writes the source of a record: adds, changes or, when it is empty, removes its
    // row, in one transaction (the caller's, when it has one) through the catalog's
    // history. On a catalog without the table nothing is written. Zero on failure.
    static int Store(const CQVRecordSource& source, Tavrel::CADODatabase* db = nullptr);
    // Removes the source of a record (no row is no failure).
    static int Remove(const char* kind, int recordId, Tavrel::CADODatabase* db = nullptr);
    // Gives record toId the source of record fromId (none when it has none).
    static int Copy(const char* kind, int fromId, int toId, Tavrel::CADODatabase* db = nullptr);
};
