#pragma once
// Captions of the material property grids (browser and editor), UTF-8. The OK handlers
// find the number items by these captions.

namespace envcat::material
{
inline const char* const kCatBasic = "基本信息";
inline const char* const kCatParams = "参数";
inline const char* const kItemType = "材质类型";
inline const char* const kItemName = "材质名称";
inline const char* const kItemGMD = "干密度(kg/m^3)";
inline const char* const kItemDrXs = "导热系数(W/m*K)";
inline const char* const kItemBRr = "比热容(kJ/kg*K)";
} // namespace envcat::material

#include <wx/window.h>

namespace envcat::material
{
// The placeholder of an XRC "unknown" control: wx creates it as a panel named
// "<name>_container" with an id of its own, so it is found by that name.
inline wxWindow* FindPlaceholder(wxWindow* dialog, const char* name)
{
    return wxWindow::FindWindowByName(wxString::FromUTF8(name) + "_container", dialog);
}
} // namespace envcat::material
