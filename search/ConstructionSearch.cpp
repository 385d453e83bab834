#include "ConstructionSearch.h"

#include "ADODatabase.h"
#include "CQVDBGlobalSetting.h"
#include "ConstructionEvaluation.h"
#include "DisplayText.h"
#include "ThermalSettings.h"

#include <cmath>
#include <utility>

namespace envcat
{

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

void ConstructionSearch::InitCalculate(tagBSNode* root)
{
    ClearHits();
    if (!root)
        return;
    // One read transaction for the whole scan: every query sees the same catalog, and
    // SQLite takes its file lock once instead of once per statement.
    Tavrel::CADOTransaction snapshot(
        CQVDBGlobalSetting::GetGlobalSetting()->GetLoadParamDatabase());
    for (tagBSNode* category : root->Children)
    {
        m_bsCategory.Init();
        m_bsCategory.ReadData(category->Id, nullptr);
        NewCalulate(category);
    }
}

void ConstructionSearch::Calculate(tagBSNode* root, int index)
{
    ClearHits();
    if (!root || index < 0 || index >= static_cast<int>(root->Children.size()))
        return;
    tagBSNode* category = root->Children[static_cast<size_t>(index)];
    Tavrel::CADOTransaction snapshot(
        CQVDBGlobalSetting::GetGlobalSetting()->GetLoadParamDatabase());
    m_bsCategory.Init();
    m_bsCategory.ReadData(category->Id, nullptr);
    NewCalulate(category);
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

    if (category)
    {
        for (tagBSNode* typeNode : category->Children)
        {
            m_bsType.Init();
            m_bsType.ReadData(typeNode->Id, nullptr);
            CQVArray<CQVWallData> walls;
            m_bsDataAdmin.GetBSCodeCWallDataAry(m_bsType, walls, true, m_queryCrXs);
            for (const CQVWallData& wall : walls)
            {
                const double u = wall.WallCharacter.CrXs;
                // Both bounds inclusive; a NaN compares false and never matches.
                if (!(lower <= u && u <= upper))
                    continue;
                const int position = GetHitCount();
                AddRow(position, m_bsCategory.Name, m_bsType.Name, wall.Name, u,
                       wall.WallCharacter.CrSj, wall.WallCharacter.CrYc);
                m_hits.push_back({category->Id, typeNode->Id, wall.BSCId, u,
                                  wall.WallCharacter.CrSj, wall.WallCharacter.CrYc});
            }
            ShowRows();
        }
    }
}

void ConstructionSearch::ResetGridBSC(CQVBSCategory& /*category*/, CQVBSType& /*type*/,
                                      CQVBSCode& code)
{
    long bscId = code.ID;
    m_bsDataAdmin.GetBS(m_boundingStructure, bscId);
    CalculateCRXS();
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
