#include "MaterialGrid.h"

#include "MaterialGridCaptions.h"
#include "QvUiPlaceholder.h"

namespace envcat::material
{
MaterialGrid BuildMaterialGrid(wxWindow* dialog, const char* placeholderName, CString* typeName,
                               MaterialGridUse use)
{
    MaterialGrid items;
    items.grid = new CQvUiPropertyGrid;
    items.grid->CreateInPlaceOf(QvUiFindPlaceholder(dialog, placeholderName));
    items.grid->ApplyTheme(Nerova::GetPropertyTheme());
    CQvUiPropertyGrid* grid = items.grid;
    wxPGProperty* basic = grid->AddCategory(kCatBasic, true);
    if (use == MaterialGridUse::Browse)
    {
        // Chosen from lists, never typed; the lists are filled by the browser.
        items.type = grid->AddChoiceItem(basic, kItemType, typeName, {});
        items.name = grid->AddChoiceItem(basic, kItemName, nullptr, {});
    }
    else
    {
        items.type = grid->AddTextItem(basic, kItemType, typeName);
        items.name = grid->AddTextItem(basic, kItemName, nullptr);
    }
    // The browser's numbers have no list and so only show their values.
    const bool bReadOnly = use == MaterialGridUse::Browse;
    wxPGProperty* params = grid->AddCategory(kCatParams, true);
    items.gmd = grid->AddNumberItem(params, kItemGMD, 0, CString(), bReadOnly);
    items.drXs = grid->AddNumberItem(params, kItemDrXs, 0, "%0.3f", bReadOnly);
    items.bRr = grid->AddNumberItem(params, kItemBRr, 0, "%0.3f", bReadOnly);
    grid->SetSplitterLeft();
    return items;
}

void ShowMaterial(const MaterialGrid& items, const CString& typeName, const CQVTimbering& timb)
{
    items.grid->SetItemString(items.type, typeName);
    items.grid->SetItemString(items.name, timb.GetStuffName());
    items.grid->SetItemNumber(items.gmd, timb.GetGMD());
    items.grid->SetItemNumber(items.drXs, timb.GetDrXs());
    items.grid->SetItemNumber(items.bRr, timb.GetBRr());
}

bool ReadMaterial(const MaterialGrid& items, CQVTimbering& timb)
{
    if (!items.grid->CommitPendingEdit())
        return false;
    timb.SetStuffName(items.grid->GetItemString(items.name));
    timb.SetGMD(items.grid->GetItemNumber(items.gmd));
    timb.SetDrXs(items.grid->GetItemNumber(items.drXs));
    timb.SetBRr(items.grid->GetItemNumber(items.bRr));
    return true;
}
} // namespace envcat::material
