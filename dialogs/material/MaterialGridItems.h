#pragma once
// The items of the material dialogs' property grid, which both dialogs hold as a
// member; MaterialGrid.h builds, shows and reads them.

#include "CQvUiPropertyGrid.h"

namespace envcat::material
{
// How the grid is used: the browser chooses type and name from lists and only shows the
// numbers; the editor types every value.
enum class MaterialGridUse
{
    Browse,
    Edit,
};

struct MaterialGrid
{
    CQvUiPropertyGrid* grid = nullptr;
    wxPGProperty* type = nullptr;
    wxPGProperty* name = nullptr;
    wxPGProperty* gmd = nullptr;  // dry density, kg/m³
    wxPGProperty* drXs = nullptr; // conductivity, W/(m·K)
    wxPGProperty* bRr = nullptr;  // specific heat, kJ/(kg·K)
    // Vapour permeability, g/(m·h·Pa), as text: typed in the editor (empty: no vapour
    // data), shown read-only in the browser.
    wxPGProperty* mu = nullptr;
    // A thin sheet's vapour resistance H, m²·h·Pa/g, as text, in place of the
    // permeability (empty for other materials); shown and read as the permeability.
    wxPGProperty* sheetH = nullptr;
    // Allowed heating-period gain [Δw], %, as text (empty: no insulation), shown and
    // read as the permeability.
    wxPGProperty* maxGain = nullptr;
};
} // namespace envcat::material
