#include "EnvelopeGrid.h"

#include "CQVSolarAbsorptance.h"
#include "CQvUiPropertyGrid.h"
#include "NumberText.h"
#include "ThermalBridges.h"

#include <cstdio>

namespace envcat
{
void AddEnvelopeItems(CQvUiPropertyGrid* grid, EnvelopeItems& items)
{
    wxPGProperty* category = grid->AddCategory("外表面与热桥", true);
    items.absorptance = grid->AddTextItem(category, "太阳辐射吸收系数ρs", &items.Absorptance);
    grid->SetItemTip(items.absorptance,
                     "外表面的太阳辐射吸收系数（0～1），隔热验算用；空白为未给出");
    items.absorptanceSource = grid->AddTextItem(category, "ρs来源", &items.AbsorptanceSource);
    items.bridges = grid->AddTextItem(category, "线性热桥", &items.Bridges);
    grid->SetItemTip(items.bridges,
                     "每个热桥写作“类型, ψ W/(m·K), 每平方米长度 l/A m/m², 来源”，热桥之间用分号"
                     "隔开；平均传热系数 Km = K + Σψ·l/A（GB 50176-2016 第3.4节、附录C）");
}

bool ShowEnvelopeItems(CQvUiPropertyGrid* grid, EnvelopeItems& items, int codeId)
{
    CQVSolarAbsorptance row;
    bool found = false;
    std::vector<ThermalBridge> bridges;
    items.read = codeId <= 0 || (CQVSolarAbsorptance::Read(codeId, row, found) &&
                                 CQVThermalBridge::Read(codeId, bridges));
    char text[32] = "";
    if (found)
        std::snprintf(text, sizeof text, "%.2f", row.Absorptance);
    items.Absorptance = text;
    items.AbsorptanceSource = found ? row.Source : CString();
    items.Bridges = BridgesText(bridges);
    for (wxPGProperty* item : {items.absorptance, items.absorptanceSource, items.bridges})
        grid->SetPropertyReadOnly(item, !items.read);
    grid->UpdateBoundItems();
    return items.read;
}

bool EnvelopeOfItems(const EnvelopeItems& items, ConstructionEnvelopeEdit& edit, std::string& error,
                     wxPGProperty*& wrong)
{
    edit = ConstructionEnvelopeEdit();
    const CString absorptance = CString(items.Absorptance).Trim();
    if (!absorptance.empty() && (!Nerova::ParsePlainDecimal(absorptance, edit.Absorptance) ||
                                 !CQVSolarAbsorptance::IsValidValue(edit.Absorptance)))
    {
        error = "太阳辐射吸收系数ρs须为 0～1 之间的数字，或留空。";
        wrong = items.absorptance;
        return false;
    }
    edit.AbsorptanceSource = CString(items.AbsorptanceSource).Trim();
    if (!ParseBridgesText(items.Bridges, edit.Bridges, error))
    {
        error = "线性热桥：" + error + "。";
        wrong = items.bridges;
        return false;
    }
    return true;
}
} // namespace envcat
