#include "ConstructionSelection.h"

#include "ADODatabase.h"
#include "NumberText.h"

#include <cmath>

namespace envcat
{
bool ParseSurfaceCoefficient(const CString& text, double& value_W_m2K)
{
    double v = 0.0;
    if (!Nerova::ParseWholeNumber(text, v) || !(v > 0.0))
        return false;
    value_W_m2K = v;
    return true;
}

bool IsWallEvaluated(const CQVWallData& wall)
{
    return std::isfinite(wall.WallCharacter.CrXs) && std::isfinite(wall.DjCrXs) &&
           std::isfinite(wall.NCrXs) && std::isfinite(wall.WallCharacter.CrSj) &&
           std::isfinite(wall.WallCharacter.CrYc);
}

void ConstructionSelection::PresetConstruction(int bscId, bool bWallToo)
{
    m_bsCode.ID = bscId;
    if (bWallToo)
        m_wallData.BSCId = bscId;
}

void ConstructionSelection::PresetCategory(int categoryId)
{
    if (!m_bsCategory.ReadData(categoryId, nullptr))
        m_bsCategory.Init();
}

void ConstructionSelection::PresetNames(const CString& typeName, const CString& codeName)
{
    CQVBSType type;
    type.Name = typeName;
    CQVBSCode code;
    code.Name = codeName;
    m_bsType = type;
    m_bsCode = code;
}

void ConstructionSelection::ClearConstruction()
{
    m_bsCode.Init();
    m_wallData = CQVWallData();
    m_boundingStructure.Init();
}

bool ConstructionSelection::ReadConstruction(int id)
{
    CQVBSCode code;
    CQVBSType type;
    CQVBSCategory category;
    // A construction whose type or category is gone is not in the tree either.
    if (!code.ReadData(id, nullptr) || !type.ReadData(code.BSTId, nullptr) ||
        !category.ReadData(type.BSDLId, nullptr))
        return false;
    m_bsCode = code;
    m_bsType = type;
    m_bsCategory = category;
    if (m_wallData.BSCId != id)
    {
        // The wall of another construction must not pass for this one's.
        m_wallData = CQVWallData();
        m_wallData.BSCId = id;
    }
    if (m_boundingStructure.BSCId != id)
        m_boundingStructure.Init();
    return true;
}

void ConstructionSelection::ReadAnchor()
{
    const int codeId = m_bsCode.ID > 0 ? m_bsCode.ID : m_wallData.BSCId;
    if (codeId > 0 && ReadConstruction(codeId))
        return;
    ClearConstruction();
    if (m_bsType.ID > 0)
    {
        const int typeId = m_bsType.ID;
        if (m_bsType.ReadData(typeId, nullptr) && m_bsCategory.ReadData(m_bsType.BSDLId, nullptr))
            return;
    }
    m_bsType.Init();
    if (m_bsCategory.ID > 0 && !m_bsCategory.ReadData(m_bsCategory.ID, nullptr))
        m_bsCategory.Init();
}

void ConstructionSelection::SelectRoot()
{
    m_bsCategory.Init();
    m_bsType.Init();
    ClearConstruction();
}

void ConstructionSelection::SelectCategory(int categoryId)
{
    if (!m_bsCategory.ReadData(categoryId, nullptr))
        m_bsCategory.Init();
    m_bsType.Init();
    ClearConstruction();
}

void ConstructionSelection::SelectType(int categoryId, int typeId)
{
    if (!m_bsCategory.ReadData(categoryId, nullptr))
        m_bsCategory.Init();
    if (!m_bsType.ReadData(typeId, nullptr))
        m_bsType.Init();
    m_bsCode.Init();
    m_boundingStructure.Init();
}

void ConstructionSelection::SelectConstruction(const CQVBSType& type, const CQVBSCode& code)
{
    m_bsType = type;
    m_bsCode = code;
    if (!m_bsCategory.ReadData(m_bsType.BSDLId, nullptr))
        m_bsCategory.Init();
}

bool ConstructionSelection::TakeRow(const CQVWallData& wall, CQVBSDataAdmin& admin)
{
    m_wallData = wall;
    if (!m_bsCode.ReadData(wall.BSCId, nullptr))
        m_bsCode.Init();
    long bscId = wall.BSCId;
    return admin.GetBS(m_boundingStructure, bscId) != 0;
}

void ConstructionSelection::AnchorAfterDelete(Deleted what)
{
    ClearConstruction();
    if (what == Deleted::Type)
        m_bsType.Init();
}

bool ConstructionSelection::IsConstructionCurrent() const
{
    return m_wallData.BSCId > 0 && !m_wallData.Name.empty();
}

ConstructionSelection::Evaluation ConstructionSelection::EvaluateCurrent(CQVBSDataAdmin& admin,
                                                                         const CQVCrXs& crXs)
{
    if (!IsConstructionCurrent())
        return Evaluation::Nothing;
    CQVBSCode code;
    // A read that failed (a lost connection) is no deleted construction.
    const Tavrel::CADODatabase* db = code.GetUserDatabase();
    const unsigned long failures = db ? db->GetFailureCount() : 0;
    if (!code.ReadData(m_wallData.BSCId, nullptr))
        return !db || db->GetFailureCount() != failures ? Evaluation::ReadFailed : Evaluation::Gone;
    // The type's walls as the names grid reads and evaluates them, so what is handed
    // back is what the grid shows for these coefficients.
    CQVBSType type;
    type.ID = code.BSTId;
    CQVArray<CQVWallData> walls;
    if (!admin.GetBSCodeCWallDataAryChecked(type, walls, true, crXs))
        return Evaluation::ReadFailed;
    for (const CQVWallData& wall : walls)
    {
        if (wall.BSCId != m_wallData.BSCId)
            continue;
        if (!IsWallEvaluated(wall))
            return Evaluation::Undefined;
        m_wallData = wall;
        return Evaluation::Evaluated;
    }
    return Evaluation::Gone;
}
} // namespace envcat
