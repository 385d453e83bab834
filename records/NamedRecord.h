#pragma once
// How a named catalog record (material type, material, bounding-structure type and
// named bounding structure) tests for, inserts and updates its row. The name is the
// key: it reaches the database as a bound text value, unchanged, and the parent id
// takes no part, so a name that exists under one parent exists under every parent.
//
// R derives from tagDBSTRUCT, befriends NamedRecord<R>, and has private
// GetKeyName() const / SetKeyName(const CString&) for the name that is the key.

#include "ADORecordset.h"
#include "CString.h"
#include "DBStatusCode.h"
#include "tagDBSTRUCT.h"

#include <optional>
#include <string>

namespace envcat
{
template <class R> class NamedRecord
{
public:
    // Loads the first row carrying rec's name into rec (all fields, ID included) and
    // gives DBStatusExist; DBStatusNotExist or DBStatusFailed leave rec untouched.
    static Nerova::DBStatusCode IsExist(R& rec, Tavrel::CADODatabase* db)
    {
        Tavrel::CADORecordset rs;
        if (!rec.ReadRecords("select * from " + rec.GetTableName() + " where Name=?", &rs, db,
                             {std::string(rec.GetKeyName())}))
            return Nerova::DBStatusFailed;
        if (rs.RowCount() <= 0)
            return Nerova::DBStatusNotExist;
        // The base's load reads "ID" first and gives 0 before touching anything else.
        if (!rec.MakeObjectFromRS(rs))
            return Nerova::DBStatusFailed;
        return Nerova::DBStatusExist;
    }

    // Inserts rec unless a row has its name; with bCopy an existing row is copied into
    // rec. Nothing is written when the name exists. The test and the write are one
    // transaction (the caller's, or one of their own), which holds the catalog's
    // writer lock: another writer cannot add the name in between.
    static Nerova::DBStatusCode AddIfNotExist(R& rec, Tavrel::CADODatabase* db, int bCopy)
    {
        return InOneTransaction(rec, db, bCopy, &Add);
    }

    // Writes rec to its own row unless another row already has its name; with bCopy
    // that other row is copied into rec. Nothing is written when another row has it.
    // In one transaction, as AddIfNotExist.
    static Nerova::DBStatusCode UpdateIfNoOther(R& rec, Tavrel::CADODatabase* db, int bCopy)
    {
        return InOneTransaction(rec, db, bCopy, &Update);
    }

private:
    // Runs write in a transaction of its own unless the caller has one open (which the
    // caller then ends).
    static Nerova::DBStatusCode
    InOneTransaction(R& rec, Tavrel::CADODatabase* db, int bCopy,
                     Nerova::DBStatusCode (*write)(R&, Tavrel::CADODatabase*, int))
    {
        if (!db)
            db = rec.GetUserDatabase();
        std::optional<Tavrel::CADOTransaction> unit;
        if (db && !db->InTransaction())
            unit.emplace(db);
        if (unit && !unit->IsActive())
            return Nerova::DBStatusFailed;
        const Nerova::DBStatusCode status = write(rec, db, bCopy);
        return status != Nerova::DBStatusFailed && unit && !unit->Commit() ? Nerova::DBStatusFailed
                                                                           : status;
    }

    static Nerova::DBStatusCode Add(R& rec, Tavrel::CADODatabase* db, int bCopy)
    {
        R found;
        found.SetKeyName(rec.GetKeyName());
        switch (found.IsExist(db))
        {
        case Nerova::DBStatusExist:
            if (bCopy)
                rec = found;
            return Nerova::DBStatusExist;
        case Nerova::DBStatusNotExist:
            return rec.InsertData(db) ? Nerova::DBStatusAdded : Nerova::DBStatusFailed;
        default:
            return Nerova::DBStatusFailed;
        }
    }

    static Nerova::DBStatusCode Update(R& rec, Tavrel::CADODatabase* db, int bCopy)
    {
        R found;
        found.SetKeyName(rec.GetKeyName());
        const Nerova::DBStatusCode status = found.IsExist(db);
        if (status == Nerova::DBStatusFailed)
            return Nerova::DBStatusFailed;
        if (status == Nerova::DBStatusExist && found.ID != rec.ID)
        {
            if (bCopy)
                rec = found;
            return Nerova::DBStatusExist;
        }
        return rec.UpdateData(rec.ID, db) ? Nerova::DBStatusUpdated : Nerova::DBStatusFailed;
    }
};
} // namespace envcat
