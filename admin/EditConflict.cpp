#include "EditConflict.h"

#include "ADORecordset.h"
#include "CQVDBGlobalSetting.h"
#include "CatalogHistory.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <vector>

namespace envcat
{
namespace
{
// Two values read from the same column compare equal; two missing gains too.
bool SameNumber(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

// The last entry of the record's history: who changed it and when. Without a history
// (or when it cannot be read) the author stays unknown; the conflict stands all the same.
ChangeAuthor LastAuthor(Tavrel::CADODatabase* db, const char* subject, int id)
{
    ChangeAuthor by;
    std::vector<Nerova::HistoryEntry> entries;
    if (!Nerova::IsHistoryKept(db))
        return by;
    if (!Nerova::ReadHistory(db, {subject, id, ""}, entries))
    {
        by.Unreadable = true;
        return by;
    }
    if (entries.empty())
        return by;
    const Nerova::HistoryEntry& last = entries.back();
    by.Known = true;
    by.DbUser = last.DbUser;
    by.OsUser = last.OsUser;
    by.ChangedAt = last.ChangedAt;
    return by;
}

// Two sources with the same texts, blanks around them aside (the editors trim them).
bool SameSource(const CQVRecordSource& a, const CQVRecordSource& b)
{
    CString texts[6] = {a.Document, a.Edition, a.Note, b.Document, b.Edition, b.Note};
    for (CString& t : texts)
        t.Trim();
    return texts[0] == texts[3] && texts[1] == texts[4] && texts[2] == texts[5];
}

// Reads the stored source of the record into `now` when `read` remembered one.
bool ReadSourceIfRemembered(Tavrel::CADODatabase* db, const char* kind, int id, bool remembered,
                            bool& sourceRead, CQVRecordSource& source)
{
    if (!remembered)
        return true;
    sourceRead = true;
    return CQVRecordSource::Read(kind, id, source, db) != 0;
}

// Of two last changes, the one made later.
const ChangeAuthor& Later(const ChangeAuthor& a, const ChangeAuthor& b)
{
    return b.Known && (!a.Known || b.ChangedAt > a.ChangedAt) ? b : a;
}
} // namespace

bool ConstructionVersion::operator==(const ConstructionVersion& o) const
{
    if (Id != o.Id || BSTId != o.BSTId || Name != o.Name)
        return false;
    if (TypeId != 0 && o.TypeId != 0 &&
        (TypeId != o.TypeId || TypeName != o.TypeName || TypeBSDLId != o.TypeBSDLId))
        return false;
    if (SourceRead && o.SourceRead && !SameSource(Source, o.Source))
        return false;
    // Layers that one side did not read are not compared.
    if (!LayersRead || !o.LayersRead)
        return true;
    return CompositionId == o.CompositionId && TIdS == o.TIdS && HouDuS == o.HouDuS &&
           XzXsS == o.XzXsS && HaveDemoBMP == o.HaveDemoBMP;
}

ConstructionVersion ConstructionVersionOf(const CQVBSCode& code,
                                          const CQVBoundingStructure& composition)
{
    ConstructionVersion v;
    v.Id = code.ID;
    v.BSTId = code.BSTId;
    v.Name = code.Name;
    v.LayersRead = code.ID != 0 && composition.BSCId == code.ID;
    if (v.LayersRead)
    {
        v.CompositionId = composition.ID;
        v.TIdS = composition.TIdS;
        v.HouDuS = composition.HouDuS;
        v.XzXsS = composition.XzXsS;
        v.HaveDemoBMP = composition.HaveDemoBMP;
    }
    return v;
}

namespace
{
bool Near(double a, double b)
{
    return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(b));
}

// Whether the listed wall has the composition's layers (thickness in m on the wall).
bool SameLayers(const CQVBoundingStructure& composition, const CQVWallData& wall)
{
    const CQVArray<CQVTimberingData> layers = wall.GetTimbering();
    if (layers.GetSize() != composition.GetLayerCount())
        return false;
    for (int i = 0; i < layers.GetSize(); ++i)
        if (layers[i].GetStuffID() != composition.TimberingAry[i].GetStuffID() ||
            !Near(layers[i].GetThick() * 1000.0, composition.GetLayerThick(i)) ||
            !Near(layers[i].GetDrXsXz(), composition.GetLayerXzXs(i)))
            return false;
    return true;
}
} // namespace

ConstructionVersion ConstructionVersionOf(const CQVBSCode& code,
                                          const CQVBoundingStructure& composition,
                                          const CQVBSType& type)
{
    ConstructionVersion v = ConstructionVersionOf(code, composition);
    if (v.Id != 0 && type.ID != 0)
    {
        v.TypeId = type.ID;
        v.TypeName = type.Name;
        v.TypeBSDLId = type.BSDLId;
    }
    return v;
}

ConstructionVersion ShownConstructionVersion(const CQVBSCode& code,
                                             const CQVBoundingStructure& composition,
                                             const CQVWallData& shown)
{
    ConstructionVersion v = ConstructionVersionOf(code, composition);
    if (v.Id == 0 || shown.BSCId != v.Id)
        return v;
    v.Name = shown.Name;
    if (v.LayersRead && !SameLayers(composition, shown))
        v.CompositionId = -1; // no stored row has it
    return v;
}

bool TypeVersion::operator==(const TypeVersion& o) const
{
    return Id == o.Id && Name == o.Name && BSDLId == o.BSDLId && Constructions == o.Constructions;
}

TypeVersion ShownTypeVersion(const CQVBSType& type, const CQVArray<CQVWallData>& listed)
{
    TypeVersion v;
    v.Id = type.ID;
    v.Name = type.Name;
    v.BSDLId = type.BSDLId;
    for (int i = 0; i < listed.GetSize(); ++i)
        v.Constructions.emplace_back(listed[i].BSCId, listed[i].Name);
    std::sort(v.Constructions.begin(), v.Constructions.end());
    return v;
}

bool MaterialVersion::operator==(const MaterialVersion& o) const
{
    if (TypeId != 0 && o.TypeId != 0 && (TypeId != o.TypeId || TypeName != o.TypeName))
        return false;
    if (SourceRead && o.SourceRead && !SameSource(Source, o.Source))
        return false;
    const bool sameVapour =
        !VapourRead || !o.VapourRead ||
        (HasVapour == o.HasVapour &&
         (!HasVapour ||
          (SameNumber(Permeability, o.Permeability) && SameNumber(MaxGain, o.MaxGain) &&
           SameNumber(Resistance, o.Resistance) && VapourSource == o.VapourSource)));
    return Id == o.Id && Name == o.Name && TTId == o.TTId && SameNumber(GMD, o.GMD) &&
           SameNumber(DrXs, o.DrXs) && SameNumber(BRr, o.BRr) && sameVapour;
}

MaterialVersion MaterialVersionOf(const CQVTimbering& material, const CQVTimberingVapour* vapour,
                                  const CQVTimberingType* type)
{
    MaterialVersion v;
    v.Id = material.ID;
    v.Name = material.GetStuffName();
    v.TTId = material.TTId;
    v.GMD = material.GetGMD();
    v.DrXs = material.GetDrXs();
    v.BRr = material.GetBRr();
    v.HasVapour = vapour != nullptr;
    if (vapour)
    {
        v.Permeability = vapour->Permeability;
        v.MaxGain = vapour->MaxGain;
        v.Resistance = vapour->Resistance;
        v.VapourSource = vapour->Source;
    }
    if (type && type->ID != 0)
    {
        v.TypeId = type->ID;
        v.TypeName = type->Name;
    }
    return v;
}

ConstructionCheck CheckConstructionUnchanged(Tavrel::CADODatabase* db,
                                             const ConstructionVersion& read)
{
    ConstructionCheck check;
    if (read.Id == 0)
        return check;
    check.Kind = EditConflictKind::CheckFailed;
    const CString codeTable = CQVBSCode().GetTableName();
    const CString bsTable = CQVBoundingStructure().GetTableName();
    const CString typeTable = CQVBSType().GetTableName();
    if (!db || !Tavrel::IsIdentifier(codeTable) || !Tavrel::IsIdentifier(bsTable) ||
        !Tavrel::IsIdentifier(typeTable))
        return check;
    // The construction's row, its composition rows and (when remembered) its type's row
    // in one statement; on PostgreSQL they are locked until the caller's transaction
    // ends, on SQLite the caller's write transaction already keeps every other writer out.
    const CString lock = db->GetEngine() == Tavrel::Engine::PostgreSQL ? " for update" : "";
    const CString sql =
        "with c as (select ID,BSTId,Name from " + codeTable + " where ID=?" + lock +
        "), b as (select ID,BSCId,TIdS,HouDuS,XzXsS,HaveDemoBMP from " + bsTable +
        " where BSCId=?" + lock + "), t as (select ID,BSDLId,Name from " + typeTable +
        " where ID=?" + lock +
        ") select 0 as Part,ID,BSTId as Ref,Name,'' as TIdS,'' as HouDuS,'' as XzXsS,0 as "
        "HaveDemoBMP from c union all select 1,ID,BSCId,'',TIdS,HouDuS,XzXsS,HaveDemoBMP from b "
        "union all select 2,ID,BSDLId,Name,'','','',0 from t order by Part,ID";
    Tavrel::CADORecordset rs;
    if (!rs.OpenSql(db->Connection(), sql, 0, {read.Id, read.Id, read.TypeId}))
        return check;
    ConstructionVersion& now = check.Current;
    bool found = false;
    for (bool row = rs.RowCount() > 0; row; row = rs.NextRow() != 0)
    {
        int part = 0;
        if (!rs.ReadField("Part", part))
            return check;
        if (part == 0)
        {
            found = true;
            if (!rs.ReadField("ID", now.Id) || !rs.ReadField("Ref", now.BSTId) ||
                !rs.ReadField("Name", now.Name))
                return check;
        }
        else if (part == 2)
        {
            if (!rs.ReadField("ID", now.TypeId) || !rs.ReadField("Ref", now.TypeBSDLId) ||
                !rs.ReadField("Name", now.TypeName))
                return check;
        }
        else if (now.CompositionId == 0)
        {
            // The first composition row is the one the windows show.
            if (!rs.ReadField("ID", now.CompositionId) || !rs.ReadField("TIdS", now.TIdS) ||
                !rs.ReadField("HouDuS", now.HouDuS) || !rs.ReadField("XzXsS", now.XzXsS) ||
                !rs.ReadField("HaveDemoBMP", now.HaveDemoBMP))
                return check;
        }
    }
    now.LayersRead = true;
    if (!found)
    {
        check.Current = ConstructionVersion();
        check.Kind = EditConflictKind::Deleted;
    }
    else if (!ReadSourceIfRemembered(db, CQVRecordSource::kConstruction, read.Id, read.SourceRead,
                                     now.SourceRead, now.Source))
        return check;
    else
        check.Kind = now == read ? EditConflictKind::None : EditConflictKind::Changed;
    if (check.Kind == EditConflictKind::None)
        return check;
    check.By = LastAuthor(db, "construction", read.Id);
    const bool typeChanged =
        read.TypeId != 0 && (now.TypeId != read.TypeId || now.TypeName != read.TypeName ||
                             now.TypeBSDLId != read.TypeBSDLId);
    if (typeChanged)
        check.By = Later(check.By, LastAuthor(db, "type", read.TypeId));
    return check;
}

MaterialCheck CheckMaterialUnchanged(Tavrel::CADODatabase* db, const MaterialVersion& read)
{
    MaterialCheck check;
    if (read.Id == 0)
        return check;
    check.Kind = EditConflictKind::CheckFailed;
    CQVTimbering stored;
    const CString table = stored.GetTableName();
    const CString typeTable = CQVTimberingType().GetTableName();
    if (!db || !Tavrel::IsIdentifier(table) || !Tavrel::IsIdentifier(typeTable))
        return check;
    // The material's row with its type's row (when remembered), both locked on PostgreSQL.
    const CString lock = db->GetEngine() == Tavrel::Engine::PostgreSQL ? " for update" : "";
    Tavrel::CADORecordset rs;
    if (!rs.OpenSql(db->Connection(),
                    "with m as (select * from " + table + " where ID=?" + lock +
                        "), t as (select ID as EnvcatTypeId,Name as EnvcatTypeName from " +
                        typeTable + " where ID=?" + lock +
                        ") select m.*,t.EnvcatTypeId,t.EnvcatTypeName from m left join t on 1=1",
                    0, {read.Id, read.TypeId}))
        return check;
    if (rs.RowCount() == 0)
    {
        check.Kind = EditConflictKind::Deleted;
        check.By = LastAuthor(db, "material", read.Id);
        return check;
    }
    std::map<int, CQVTimberingVapour> vapour;
    if (!stored.MakeObjectFromRS(rs) || !CQVTimberingVapour::ReadByIds({read.Id}, vapour, db))
        return check;
    const auto found = vapour.find(read.Id);
    CQVTimberingType type;
    if (!rs.ReadField("EnvcatTypeId", type.ID) || !rs.ReadField("EnvcatTypeName", type.Name))
        return check;
    check.Current = MaterialVersionOf(stored, found != vapour.end() ? &found->second : nullptr,
                                      read.TypeId != 0 ? &type : nullptr);
    if (!ReadSourceIfRemembered(db, CQVRecordSource::kMaterial, read.Id, read.SourceRead,
                                check.Current.SourceRead, check.Current.Source))
        return check;
    check.Kind = check.Current == read ? EditConflictKind::None : EditConflictKind::Changed;
    if (check.Kind == EditConflictKind::None)
        return check;
    check.By = LastAuthor(db, "material", read.Id);
    if (read.TypeId != 0 && (type.ID != read.TypeId || type.Name != read.TypeName))
        check.By = Later(check.By, LastAuthor(db, "material type", read.TypeId));
    return check;
}

TypeCheck CheckTypeUnchanged(Tavrel::CADODatabase* db, const TypeVersion& read)
{
    TypeCheck check;
    if (read.Id == 0)
        return check;
    check.Kind = EditConflictKind::CheckFailed;
    const CString typeTable = CQVBSType().GetTableName();
    const CString codeTable = CQVBSCode().GetTableName();
    if (!db || !Tavrel::IsIdentifier(typeTable) || !Tavrel::IsIdentifier(codeTable))
        return check;
    const CString lock = db->GetEngine() == Tavrel::Engine::PostgreSQL ? " for update" : "";
    const CString sql = "with t as (select ID,BSDLId,Name from " + typeTable + " where ID=?" +
                        lock + "), c as (select ID,BSTId,Name from " + codeTable +
                        " where BSTId=?" + lock +
                        ") select 0 as Part,ID,BSDLId as Ref,Name from t union all select "
                        "1,ID,BSTId,Name from c order by Part,ID";
    Tavrel::CADORecordset rs;
    if (!rs.OpenSql(db->Connection(), sql, 0, {read.Id, read.Id}))
        return check;
    TypeVersion& now = check.Current;
    for (bool row = rs.RowCount() > 0; row; row = rs.NextRow() != 0)
    {
        int part = 0, id = 0, ref = 0;
        CString name;
        if (!rs.ReadField("Part", part) || !rs.ReadField("ID", id) || !rs.ReadField("Ref", ref) ||
            !rs.ReadField("Name", name))
            return check;
        if (part == 0)
        {
            now.Id = id;
            now.BSDLId = ref;
            now.Name = name;
        }
        else
            now.Constructions.emplace_back(id, name);
    }
    if (now.Id == 0)
        check.Kind = EditConflictKind::Deleted;
    else
        check.Kind = now == read ? EditConflictKind::None : EditConflictKind::Changed;
    if (check.Kind == EditConflictKind::None)
        return check;
    // The latest change among the type and the constructions that differ.
    std::vector<std::pair<int, CString>> differ;
    std::set_symmetric_difference(read.Constructions.begin(), read.Constructions.end(),
                                  now.Constructions.begin(), now.Constructions.end(),
                                  std::back_inserter(differ));
    check.By = LastAuthor(db, "type", read.Id);
    for (const auto& construction : differ)
        check.By = Later(check.By, LastAuthor(db, "construction", construction.first));
    return check;
}

namespace
{
// A delete that runs only when the check, in the delete's transaction, finds the
// record still as shown; check gets what the check found. A failed delete has shown
// its message; a failed transaction or check gives DatabaseError.
template <class Version, class Delete>
CheckedDelete DeleteChecked(EditCheck<Version> (*checkUnchanged)(Tavrel::CADODatabase*,
                                                                 const Version&),
                            const Version& shown, EditCheck<Version>& check, Delete remove)
{
    Tavrel::CADODatabase* db = CQVDBGlobalSetting::GetGlobalSetting()->GetLoadParamDatabase();
    Tavrel::CADOTransaction unit(db);
    if (!unit.IsActive())
        return CheckedDelete::DatabaseError;
    check = checkUnchanged(db, shown);
    switch (check.Kind)
    {
    case EditConflictKind::None:
        break;
    case EditConflictKind::Changed:
        return CheckedDelete::Changed;
    case EditConflictKind::Deleted:
        return CheckedDelete::Gone;
    case EditConflictKind::CheckFailed:
        return CheckedDelete::DatabaseError;
    }
    // The delete joins this transaction.
    if (!remove())
        return CheckedDelete::Failed;
    if (!unit.Commit())
        return CheckedDelete::DatabaseError;
    return CheckedDelete::Deleted;
}
} // namespace

CheckedDelete DeleteConstructionIfUnchanged(CQVBSDataAdmin& admin, CQVBSCode& code,
                                            const ConstructionVersion& shown,
                                            ConstructionCheck& check)
{
    return DeleteChecked(CheckConstructionUnchanged, shown, check,
                         [&]
                         {
                             CString message;
                             return admin.DeleteBSCode(code, message) == 0;
                         });
}

CheckedDelete DeleteTypeIfUnchanged(CQVBSDataAdmin& admin, CQVBSType& type,
                                    const TypeVersion& shown, TypeCheck& check)
{
    return DeleteChecked(CheckTypeUnchanged, shown, check,
                         [&] { return admin.DeleteBSType(type) != 0; });
}

CheckedDelete DeleteMaterialIfUnchanged(CQVBSDataAdmin& admin, CQVTimbering& material,
                                        const MaterialVersion& shown, MaterialCheck& check)
{
    return DeleteChecked(CheckMaterialUnchanged, shown, check,
                         [&]
                         {
                             CString message;
                             return admin.DeleteTimbering(material, message) == 0;
                         });
}
} // namespace envcat
