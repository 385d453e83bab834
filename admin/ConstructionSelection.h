#pragma once
// What the construction browser has current, without its window: a category, a type,
// a named construction with its composition row, and the evaluated wall of the
// current construction. The current construction is the one whose id m_wallData holds
// (BSCId) once its wall was taken from a row (it then has a name); a type clicked
// away keeps it, a category or the root clears it.
//
// Every change of these records goes through one of the transitions below, so a
// deleted or half-evaluated construction cannot stay current by accident. The browser
// derives from this class and is only the window around it; a host or the entry
// functions may preset the records before the browser opens (see the Preset calls).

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

namespace envcat
{
// A surface heat-transfer coefficient typed as text: a finite number greater than 0,
// blanks around it allowed. Anything else (an incomplete text such as "-" or "1e",
// "0", "-3", "1e400") is refused and `value_W_m2K` is left as it was.
ENVCAT_API bool ParseSurfaceCoefficient(const CString& text, double& value_W_m2K);

// Whether an evaluated wall has every value a host uses: the summer, winter and inner
// coefficients, attenuation and delay all finite.
ENVCAT_API bool IsWallEvaluated(const CQVWallData& wall);

class ENVCAT_API ConstructionSelection
{
public:
    // What a successful delete removed.
    enum class Deleted
    {
        Construction,
        Type,
    };

    // The result of evaluating the current construction for a hand-back.
    enum class Evaluation
    {
        Nothing,    // no construction is current
        Evaluated,  // m_wallData holds its wall evaluated with the given coefficients
        Undefined,  // it was evaluated but some value is undefined (m_wallData unchanged)
        ReadFailed, // its rows could not be read (m_wallData unchanged)
        Gone,       // it no longer exists (m_wallData unchanged)
    };

    ConstructionSelection() = default;
    virtual ~ConstructionSelection() = default;

    // Presets before the first full refresh. A construction by id (bWallToo also puts
    // the id into m_wallData); a category read by id (an id that reads nothing leaves
    // the category empty); names only, which select nothing, as the refresh anchors
    // on ids.
    void PresetConstruction(int bscId, bool bWallToo);
    void PresetCategory(int categoryId);
    void PresetNames(const CString& typeName, const CString& codeName);

    // The anchor of a full refresh, first rule that applies: the construction in
    // m_bsCode, else the one in m_wallData (each read with its type and category), else
    // the type, else the category. A record that can no longer be read is dropped and
    // the next rule applies, so the refresh lands on what is left.
    void ReadAnchor();

    // The tree's root, a category, a type (read by ids). A type keeps m_wallData, so its
    // id re-selects the row when the type is the construction's own.
    void SelectRoot();
    void SelectCategory(int categoryId);
    void SelectType(int categoryId, int typeId);
    // A construction saved by the editor or picked by the search: the next full refresh
    // anchors on it.
    void SelectConstruction(const CQVBSType& type, const CQVBSCode& code);
    // A names-grid row's wall becomes current: its construction and composition are
    // read. False when the composition could not be read (the wall is current anyway).
    bool TakeRow(const CQVWallData& wall, CQVBSDataAdmin& admin);
    // After a successful delete nothing deleted stays current: the construction, and
    // with a type the type too, is cleared so the refresh anchors on what is left.
    void AnchorAfterDelete(Deleted what);

    bool IsConstructionCurrent() const;
    // Evaluates the current construction with crXs as the grid does and, when every
    // value is defined, makes that wall m_wallData.
    Evaluation EvaluateCurrent(CQVBSDataAdmin& admin, const CQVCrXs& crXs);

    CQVBSCategory m_bsCategory;
    CQVBSType m_bsType;
    CQVBSCode m_bsCode;
    CQVBoundingStructure m_boundingStructure;
    CQVWallData m_wallData; // the current construction (its BSCId) and its evaluation

private:
    void ClearConstruction();
    // Reads the construction `id` with its type and category; false (nothing changed)
    // when it cannot be read.
    bool ReadConstruction(int id);
};
} // namespace envcat
