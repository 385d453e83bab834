#pragma once
// The host's record base: a row of a catalog table with its integer identifier "ID".
//
// Loads and stores go through the two virtual slots GetDataFromRecordSet and
// SetDataToRecordSet; the base reads "ID" and writes nothing (the database assigns
// "ID" on insert and the row is addressed by it on update).
//
// A failed ReadData (no such row, or a failed query) gives 0 and leaves the object
// exactly as it was: callers may rely on the previous contents surviving.

#include "ADORecordset.h"
#include "CString.h"

struct tagDBSTRUCT
{
    tagDBSTRUCT() = default;
    tagDBSTRUCT(const tagDBSTRUCT&) = default;
    tagDBSTRUCT& operator=(const tagDBSTRUCT&) = default;

    // slot 0
    virtual ~tagDBSTRUCT() = default;
    // slot 1: the catalog database of the settings.
    virtual Tavrel::CADODatabase* GetUserDatabase();
    // slot 2
    virtual CString GetTableName() const;
    // slot 3
    virtual bool IsIDSort() const { return true; }
    // slot 4: loads the row with this id; nonzero if found.
    virtual int ReadData(long id, Tavrel::CADODatabase* db = nullptr);
    // slot 5: writes the object to the row with this id; nonzero on success.
    virtual int UpdateData(long id, Tavrel::CADODatabase* db = nullptr);
    // slot 6: adds a row, the database assigns "ID", which is set; nonzero on success.
    virtual int InsertData(Tavrel::CADODatabase* db = nullptr);
    // slot 7: deletes the row with this id; nonzero on success.
    virtual int RemoveData(long id, Tavrel::CADODatabase* db = nullptr);
    // slot 8: moves the row of this object's ID to another id; nonzero on success.
    virtual int UpdateID(long id, Tavrel::CADODatabase* db = nullptr);
    // slot 9
    virtual bool IsDefaultData() const { return ID == 0; }
    // slot 10
    virtual void Init();
    // slot 11
    virtual void AsUserVerData() {}

    // Runs a query and positions the recordset on its first row; nonzero on success.
    int ExecSql(const CString& sql, Tavrel::CADORecordset* rs, Tavrel::CADODatabase* db,
                const Tavrel::SqlParams& params = {});

    int ID = 0;
    int m_nUserData = 0;
    CString m_strUserData;

protected:
    int ReadRecords(const CString& sql, Tavrel::CADORecordset* rs, Tavrel::CADODatabase* db,
                    const Tavrel::SqlParams& params = {});

    // slot 12: reads "ID"; zero when the recordset has no row or no "ID".
    virtual int GetDataFromRecordSet(Tavrel::CADORecordset& rs);
    // slot 13: writes nothing; zero when the recordset takes no writes.
    virtual int SetDataToRecordSet(Tavrel::CADORecordset& rs);

private:
    Tavrel::CADODatabase* Resolve(Tavrel::CADODatabase* db);
    // Resolves db (null: the default database) and takes the table name; false when
    // there is no database or the name is no plain identifier.
    bool Target(Tavrel::CADODatabase*& db, CString& table);
};
