#pragma once
// The construction editor's "外表面与热桥" items: the outer surface's solar absorptance
// ρs (empty: none) with its source, and the linear thermal bridges in one line ("类型,
// ψ, l/A, 来源; …", see envcat::ParseBridgesText), each a text item of the property
// grid. Read from and saved to the catalog's own tables with the construction.

#include "CString.h"
#include "ConstructionSave.h"

#include <string>

class CQvUiPropertyGrid;
class wxPGProperty;

namespace envcat
{
struct EnvelopeItems
{
    wxPGProperty* absorptance = nullptr;
    wxPGProperty* absorptanceSource = nullptr;
    wxPGProperty* bridges = nullptr;
    CString Absorptance, AbsorptanceSource, Bridges; // bound to the items
    // The construction's rows were read: what the items hold may be saved.
    bool read = false;
};

// Adds the category and its three items at the end of the grid.
void AddEnvelopeItems(CQvUiPropertyGrid* grid, EnvelopeItems& items);
// Shows the construction's absorptance and bridges (none for id 0). False when they
// cannot be read: the items are then read-only and nothing of them is saved.
bool ShowEnvelopeItems(CQvUiPropertyGrid* grid, EnvelopeItems& items, int codeId);
// What the items hold, checked: false with the reason and the item to correct.
bool EnvelopeOfItems(const EnvelopeItems& items, ConstructionEnvelopeEdit& edit,
                     std::string& error, wxPGProperty*& wrong);
} // namespace envcat
