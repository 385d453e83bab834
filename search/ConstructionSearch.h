#pragma once
// The construction search without its window: scans the catalog tree for
// constructions whose summer heat-transfer coefficient, evaluated with the search's
// surface coefficients, lies between two bounds; keeps the hits in the order found;
// produces one display row per hit; re-evaluates the stored hits to show them again.
//
// The search dialog owns one and supplies the bounds (its two edits) and the row sink
// (its result grid).

#include "CQVArray.h"
#include "CQVBSCategory.h"
#include "CQVBSCode.h"
#include "CQVBSDataAdmin.h"
#include "CQVBSType.h"
#include "CQVBoundingStructure.h"
#include "CQVCrXs.h"
#include "CQVWallData.h"
#include "CString.h"
#include "EnvcatApi.h"

#include <functional>
#include <vector>

namespace envcat
{
// One hit: the ids of its category, type and construction, and its values as found
// (the display rows hold them rounded).
struct SearchHit
{
    int CategoryId = 0;
    int TypeId = 0;
    int CodeId = 0;
    double SummerU = 0.0;     // W/(m²·K)
    double Attenuation = 0.0; // -
    double DelayH = 0.0;      // h
};

class ENVCAT_API ConstructionSearch
{
public:
    using tagBSNode = CQVBSDataAdmin::tagBSNode;
    // A display row: "序号", "大类", "类型", "名称", coefficient, attenuation, delay, and
    // the hidden position of the hit.
    using Row = std::vector<CString>;

    ConstructionSearch();

    // Where the bounds come from (the dialog transfers its edits): min, max.
    std::function<void(double& minValue, double& maxValue)> m_boundsSource;
    // The result grid: empty it, append a row, show what was appended.
    std::function<void()> m_clearRows;
    std::function<void(const Row&)> m_addRow;
    std::function<void()> m_showRows;
    // Called after each scanned type with the types scanned so far and the types of the
    // whole search (all categories for InitCalculate, one for Calculate), so a window
    // can show how far a long search is and keep itself painted.
    std::function<void(int done, int total)> m_progress;

    // Searches every category of the tree (the root from GetBSNodes(1)).
    void InitCalculate(tagBSNode* root);
    // Searches the category at that position; a position without a category is a
    // search without hits.
    void Calculate(tagBSNode* root, int index);
    // Scans the types of one category and appends hits (the list is not reset).
    void NewCalulate(tagBSNode* category);
    // Loads the composition of the construction and re-evaluates it.
    void ResetGridBSC(CQVBSCategory& category, CQVBSType& type, CQVBSCode& code);
    // Re-evaluates m_boundingStructure into m_wallData and the three hit values.
    void CalculateCRXS();
    // Shows the stored hits again, each re-evaluated (nothing is filtered).
    void RedisplayHits();

    // Empties the hit list and the result grid.
    void ClearHits();

    int GetHitCount() const { return static_cast<int>(m_hits.size()); }
    // False when a read of the last search failed: the scan stopped there and the hits
    // found before the failure are dropped, as they are no result.
    bool IsComplete() const { return !m_bReadFailed; }
    const std::vector<SearchHit>& GetHits() const { return m_hits; }

    double m_dMinValue = 0.0;
    double m_dMaxValue = 0.0;
    CQVBSDataAdmin m_bsDataAdmin;
    CQVBSCategory m_bsCategory;
    CQVBSType m_bsType;
    CQVBSCode m_bsCode;
    CQVBoundingStructure m_boundingStructure;
    CQVWallData m_wallData;
    CQVCrXs m_queryCrXs;
    double m_dHitU = 0.0;
    double m_dHitAttenuation = 0.0;
    double m_dHitDelay = 0.0;

private:
    void AddRow(int position, const CString& category, const CString& type, const CString& name,
                double u, double attenuation, double delay);
    void ShowRows();
    // Starts the progress count of a search over these categories.
    void PlanScan(const std::vector<tagBSNode*>& categories);
    // Searches these categories in one snapshot; a failed read clears the hits.
    void Scan(const std::vector<tagBSNode*>& categories);

    // Grows past any count: positions stay consecutive.
    std::vector<SearchHit> m_hits;
    bool m_bReadFailed = false;
    // Progress of the running search; a NewCalulate outside a planned search counts
    // the types of its own category.
    bool m_bScanPlanned = false;
    int m_nScanDone = 0;
    int m_nScanTotal = 0;
};
} // namespace envcat
