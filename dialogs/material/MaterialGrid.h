#pragma once
// The property grid of both material dialogs: "基本信息" (material type, material name)
// and "参数" (dry density, conductivity, specific heat, vapour permeability). One function builds
// it, one shows a material in it and one reads it back, so the browser and the editor share the
// grid ↔ record code and reach their items directly, not by caption.

#include "CQVTimbering.h"
#include "CQVTimberingVapour.h"
#include "MaterialGridItems.h"

#include <optional>

class wxWindow;

namespace envcat::material
{
// Builds the grid in the place of the dialog's placeholder `placeholderName`. The type
// item is bound to `typeName` (it must outlive the grid).
MaterialGrid BuildMaterialGrid(wxWindow* dialog, const char* placeholderName, CString* typeName,
                               MaterialGridUse use);
// Shows a type name and a material in the grid (quietly).
void ShowMaterial(const MaterialGrid& items, const CString& typeName, const CQVTimbering& timb);
// Puts the whole values of the conductivity and the specific heat, which the grid shows
// with three decimals, into their items' tooltips.
void ShowNumberTips(const MaterialGrid& items);
// Commits a pending edit, then reads name and numbers into `timb`. False when the
// pending edit was refused (the message was shown; `timb` is left as it was).
bool ReadMaterial(const MaterialGrid& items, CQVTimbering& timb);

// Shows a vapour permeability (g/(m·h·Pa)) or a thin sheet's H (m²·h·Pa/g) and the
// allowed gain [Δw] (%) in the editor's items; without them, empty.
void ShowVapour(const MaterialGrid& items, const CQVTimberingVapour* vapour);
// Shows the vapour data of the material with this ID in the browser's read-only items:
// its permeability or H and [Δw] (empty for none), "无数据" when it has none, the database error
// text when the vapour table cannot be read; empty when no material is chosen (ID 0). shown gets
// the vapour row it shows, none when the material has none; false when it could not be read.
bool ShowMaterialVapour(const MaterialGrid& items, int timberingId,
                        std::optional<CQVTimberingVapour>& shown);
// Reads the vapour items into row's Permeability, Resistance (a thin sheet's H; NaN
// for an empty item) and MaxGain (NaN for an empty [Δw]): has is false when neither a
// permeability nor an H is given. False, with the message shown and the item focused,
// for a permeability that is not a plain number ≥ 0, an H or a [Δw] that is not a plain
// number > 0, both a permeability and an H, or a [Δw] without a permeability.
bool ReadVapour(const MaterialGrid& items, bool& has, CQVTimberingVapour& row);
} // namespace envcat::material
