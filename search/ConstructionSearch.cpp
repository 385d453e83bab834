#include "ConstructionSearch.h"

#include "ADODatabase.h"
#include "CQVDBGlobalSetting.h"
#include "ConstructionEvaluation.h"
#include "DisplayText.h"
#include "ThermalSettings.h"

#include <cmath>
#include <limits>
#include <map>
#include <utility>

namespace envcat
{
namespace
{
// Ends a planned scan however the scan ends.
struct ScanEnd
{
    explicit ScanEnd(bool& planned) : m_planned(planned) {}
    ~ScanEnd() { m_planned = false; }
    bool& m_planned;
};
} // namespace

ConstructionSearch::ConstructionSearch()
{
    m_queryCrXs.Init();
}

void ConstructionSearch::ClearHits()
{
    m_hits.clear();
    if (m_clearRows)
        m_clearRows();
}

void ConstructionSearch::ShowRows()
{
    if (m_showRows)
        m_showRows();
}

void ConstructionSearch::AddRow(int position, const CString& category, const CString& type,
                                const CString& name, double u, double attenuation, double delay)
{
    if (!m_addRow)
        return;
    m_addRow({Nerova::IntToStr(position + 1), category, type, name,
              Nerova::DblToStr(u, Nerova::GetCrXsJd()),
              Nerova::DblToStr(attenuation, Nerova::GetCrSjJd()),
              Nerova::DblToStr(delay, Nerova::GetCrYcJd()), Nerova::IntToStr(position)});
}

void ConstructionSearch::PlanScan(const std::vector<tagBSNode*>& categories)
{
    m_nScanDone = 0;
    m_nScanTotal = 0;
    for (const tagBSNode* category : categories)
        m_nScanTotal += static_cast<int>(category->Children.size());
    m_bScanPlanned = true;
}

void ConstructionSearch::Scan(const std::vector<tagBSNode*>& categories)
{
    PlanScan(categories);
    const ScanEnd scanEnd(m_bScanPlanned);
    // One snapshot for the whole scan: every query sees the same catalog.
    Tavrel::CADOReadSnapshot snapshot(
        CQVDBGlobalSetting::GetGlobalSetting()->GetLoadParamDatabase());
    if (!snapshot.IsActive())
    {
        m_bReadFailed = true;
        return;
    }
    for (tagBSNode* category : categories)
    {
        m_bsCategory.Init();
        if (!m_bsCategory.ReadData(category->Id, nullptr))
            m_bReadFailed = true;
        NewCalulate(category);
        if (m_bReadFailed)
        {
            ClearHits(); // a failed read ends the scan: it is never reported as complete
            return;
        }
    }
}

void ConstructionSearch::InitCalculate(tagBSNode* root)
{
    ClearHits();
    m_bReadFailed = false;
    if (root)
        Scan(root->Children);
}

void ConstructionSearch::Calculate(tagBSNode* root, int index)
{
    ClearHits();
    m_bReadFailed = false;
    if (!root || index < 0 || index >= static_cast<int>(root->Children.size()))
        return;
    Scan({root->Children[static_cast<size_t>(index)]});
}

void ConstructionSearch::NewCalulate(tagBSNode* category)
{
    if (m_boundsSource)
        m_boundsSource(m_dMinValue, m_dMaxValue);
    // Reversed bounds are stored swapped; equal bounds are searched as v ± 0.001 on
    // local copies, so the stored bounds stay exactly as entered.
    if (m_dMaxValue < m_dMinValue)
        std::swap(m_dMinValue, m_dMaxValue);
    double lower = m_dMinValue;
    double upper = m_dMaxValue;
    if (lower == upper)
    {
        lower -= 0.001;
        upper += 0.001;
    }
    if (!category || category->Children.empty())
        return;
    if (!m_bScanPlanned)
    {
        m_nScanDone = 0;
        m_nScanTotal = static_cast<int>(category->Children.size());
    }

    // The category's types and all their walls in a fixed number of statements; the
    // hits come in tree order of the types, each type's walls by ID.
    std::map<int, CQVBSType> types;
    {
        CQVBSType type;
        Tavrel::CADORecordset rs(CQVDBGlobalSetting::GetGlobalSetting()->GetLoadParamDatabase());
        if (!Tavrel::IsIdentifier(type.GetTableName()) ||
            !type.ExecSql("select * from " + type.GetTableName() + " where BSDLId=?", &rs, nullptr,
                          {category->Id}))
        {
            m_bReadFailed = true;
            return;
        }
        if (rs.RowCount() > 0)
        {
            do
            {
                type.Init();
                if (!type.MakeObjectFromRS(rs))
                    m_bReadFailed = true;
                types.emplace(type.ID, type);
            } while (rs.NextRow());
        }
    }
    if (m_bReadFailed)
        return;
    // The walls type by type in the tree's order, as they are made from the
    // category's reads: about one type's walls are held at a time.
    const auto scanType = [&](const tagBSNode& typeNode, const CQVArray<CQVWallData>& walls)
    {
        const auto type = types.find(typeNode.Id);
        m_bsType.Init();
        if (type != types.end())
            m_bsType = type->second;
        for (const CQVWallData& wall : walls)
        {
            const double u = wall.WallCharacter.CrXs;
            // Both bounds inclusive; a NaN compares false and never matches.
            if (!(lower <= u && u <= upper))
                continue;
            const int position = GetHitCount();
            AddRow(position, m_bsCategory.Name, m_bsType.Name, wall.Name, u,
                   wall.WallCharacter.CrSj, wall.WallCharacter.CrYc);
            m_hits.push_back({category->Id, typeNode.Id, wall.BSCId, u, wall.WallCharacter.CrSj,
                              wall.WallCharacter.CrYc});
        }
        ShowRows();
        ++m_nScanDone;
        if (m_progress)
            m_progress(m_nScanDone, m_nScanTotal);
    };
    if (!m_bsDataAdmin.ForEachTreeTypeWalls(*category, true, m_queryCrXs, scanType))
        m_bReadFailed = true;
}

void ConstructionSearch::ResetGridBSC(CQVBSCategory& /*category*/, CQVBSType& /*type*/,
                                      CQVBSCode& code)
{
    long bscId = code.ID;
    // A composition that cannot be read, none at all, or a damaged one (lists of
    // different lengths, a thickness that is no number) shows undefined values: the
    // layers that could be made of it are not the construction.
    const bool read = m_bsDataAdmin.GetBS(m_boundingStructure, bscId) != 0;
    CalculateCRXS();
    if (!read || m_boundingStructure.ID == 0 || !m_boundingStructure.GetDamage().empty())
    {
        m_dHitU = m_dHitAttenuation = m_dHitDelay = std::numeric_limits<double>::quiet_NaN();
        m_wallData.WallCharacter.CrXs = m_wallData.WallCharacter.CrSj =
            m_wallData.WallCharacter.CrYc = m_dHitU;
    }
}

void ConstructionSearch::CalculateCRXS()
{
    m_wallData.Name = m_bsCode.Name;
    m_wallData.BSCId = m_bsCode.ID;
    // The shared filling order; only the summer calculation, whose three values are shown.
    FillAndCalculate(m_wallData, BuildTimberingArray(m_boundingStructure, LayerIdentity::IdLast),
                     SurfaceCoefficients::FromCrXs(m_queryCrXs), Nerova::GetThermalMethod(),
                     Seasons::SummerOnly);
    m_dHitU = m_wallData.WallCharacter.CrXs;
    m_dHitAttenuation = m_wallData.WallCharacter.CrSj;
    m_dHitDelay = m_wallData.WallCharacter.CrYc;
}

void ConstructionSearch::RedisplayHits()
{
    for (int i = 0; i < GetHitCount(); ++i)
    {
        const SearchHit hit = m_hits[static_cast<size_t>(i)];
        // Reset first: a row deleted since the search then shows empty names and "-"
        // instead of the previous hit's data.
        m_bsCategory.Init();
        m_bsType.Init();
        m_bsCode.Init();
        m_bsCategory.ReadData(hit.CategoryId, nullptr);
        m_bsType.ReadData(hit.TypeId, nullptr);
        m_bsCode.ReadData(hit.CodeId, nullptr);
        ResetGridBSC(m_bsCategory, m_bsType, m_bsCode);
        AddRow(i, m_bsCategory.Name, m_bsType.Name, m_bsCode.Name, m_dHitU, m_dHitAttenuation,
               m_dHitDelay);
    }
    if (GetHitCount() > 0)
        ShowRows();
}
} // namespace envcat
