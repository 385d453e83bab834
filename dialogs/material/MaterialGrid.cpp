#include "MaterialGrid.h"

#include "ADODatabase.h"
#include "DisplayText.h"
#include "MaterialGridCaptions.h"
#include "NumberText.h"
#include "QVMessage.h"
#include "QvUiPlaceholder.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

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
    items.mu = grid->AddTextItem(params, kItemMu, nullptr);
    items.sheetH = grid->AddTextItem(params, kItemSheetH, nullptr);
    items.maxGain = grid->AddTextItem(params, kItemMaxGain, nullptr);
    if (bReadOnly)
    {
        grid->SetPropertyReadOnly(items.mu);
        grid->SetPropertyReadOnly(items.sheetH);
        grid->SetPropertyReadOnly(items.maxGain);
    }
    grid->SetSplitterLeft();
    // The numbers are shown with three decimals; their tooltips give the whole value,
    // also after an edit.
    grid->Bind(wxEVT_PG_CHANGED,
               [items](wxPropertyGridEvent& event)
               {
                   ShowNumberTips(items);
                   event.Skip();
               });
    return items;
}

void ShowNumberTips(const MaterialGrid& items)
{
    for (wxPGProperty* item : {items.drXs, items.bRr})
        items.grid->SetItemTip(item, Nerova::DblToFullStr(items.grid->GetItemNumber(item)));
}

void ShowMaterial(const MaterialGrid& items, const CString& typeName, const CQVTimbering& timb)
{
    items.grid->SetItemString(items.type, typeName);
    items.grid->SetItemString(items.name, timb.GetStuffName());
    items.grid->SetItemNumber(items.gmd, timb.GetGMD());
    items.grid->SetItemNumber(items.drXs, timb.GetDrXs());
    items.grid->SetItemNumber(items.bRr, timb.GetBRr());
    ShowNumberTips(items);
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

namespace
{
// Fixed notation as the tables print it (0.0000158), without trailing zeros.
CString PermeabilityText(double permeability)
{
    char number[32];
    std::snprintf(number, sizeof number, "%.10f", permeability);
    CString text = number;
    while (text.size() > 1 && text.back() == '0')
        text.pop_back();
    if (text.back() == '.')
        text.pop_back();
    return text;
}

// [Δw] or a thin sheet's H as the tables print them (4, 15, 2.5, 1107); empty for none.
CString GainText(double maxGain)
{
    if (!std::isfinite(maxGain))
        return CString();
    char number[32];
    std::snprintf(number, sizeof number, "%.10g", maxGain);
    return number;
}

// A value typed into one of the vapour items: empty for none, else a plain number that
// `valid` accepts; false with the refusal shown and the item focused.
bool ReadVapourNumber(const MaterialGrid& items, wxPGProperty* item, bool (*valid)(double),
                      const char* refusal, bool& given, double& value)
{
    CString text = items.grid->GetItemString(item);
    text.Trim();
    given = !text.empty();
    if (!given)
        return true;
    if (!Nerova::ParseWholeNumber(text, value) || !valid(value))
    {
        Nerova::ShowMessage(refusal, Nerova::MessageIcon::Exclamation);
        items.grid->FocusItem(item);
        return false;
    }
    return true;
}
} // namespace

void ShowVapour(const MaterialGrid& items, const CQVTimberingVapour* vapour)
{
    const bool sheet = vapour && vapour->IsThinSheet();
    items.grid->SetItemString(items.mu, vapour && !sheet ? PermeabilityText(vapour->Permeability)
                                                         : CString());
    items.grid->SetItemString(items.sheetH, sheet ? GainText(vapour->Resistance) : CString());
    items.grid->SetItemString(items.maxGain, vapour ? GainText(vapour->MaxGain) : CString());
}

bool ShowMaterialVapour(const MaterialGrid& items, int timberingId,
                        std::optional<CQVTimberingVapour>& shown)
{
    shown.reset();
    CString text; // no material chosen
    bool read = true;
    if (timberingId > 0)
    {
        std::map<int, CQVTimberingVapour> vapour;
        if (!CQVTimberingVapour::ReadByIds({timberingId}, vapour))
        {
            text = Nerova::kDatabaseErrorText;
            read = false;
        }
        else if (const auto found = vapour.find(timberingId); found != vapour.end())
        {
            shown = found->second;
            ShowVapour(items, &*shown);
            return true;
        }
        else
            text = kNoVapourData;
    }
    items.grid->SetItemString(items.mu, text);
    items.grid->SetItemString(items.sheetH, CString());
    items.grid->SetItemString(items.maxGain, CString());
    return read;
}

bool ReadVapour(const MaterialGrid& items, bool& has, CQVTimberingVapour& row)
{
    has = false;
    row.Permeability = 0.0;
    row.Resistance = row.MaxGain = std::nan("");
    if (!items.grid->CommitPendingEdit())
        return false;
    bool mu = false, sheet = false, gain = false;
    double permeability = 0.0, resistance = 0.0, maxGain = 0.0;
    if (!ReadVapourNumber(
            items, items.maxGain, [](double v) { return v > 0.0; }, kMaxGainRefusedText, gain,
            maxGain) ||
        !ReadVapourNumber(
            items, items.mu, [](double v) { return v >= 0.0; },
            "蒸汽渗透系数应为不小于 0 的数（g/(m·h·Pa)），无数据时请留空！", mu, permeability) ||
        !ReadVapourNumber(
            items, items.sheetH, [](double v) { return v > 0.0; }, kSheetHRefusedText, sheet,
            resistance))
        return false;
    if (mu && sheet)
    {
        Nerova::ShowMessage(kMuAndSheetHText, Nerova::MessageIcon::Exclamation);
        items.grid->FocusItem(items.sheetH);
        return false;
    }
    // [Δw] is an insulation's, and an insulation has a permeability.
    if (gain && !mu)
    {
        Nerova::ShowMessage(kMaxGainWithoutMuText, Nerova::MessageIcon::Exclamation);
        items.grid->FocusItem(items.mu);
        return false;
    }
    has = mu || sheet;
    if (mu)
        row.Permeability = permeability;
    if (sheet)
        row.Resistance = resistance;
    if (gain)
        row.MaxGain = maxGain;
    return true;
}
} // namespace envcat::material
