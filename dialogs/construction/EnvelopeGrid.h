#pragma once
// Builds, fills and reads the editor's "外表面与热桥" items (EnvelopeItems.h), saved
// with the construction in the editor's save (envcat::ConstructionEnvelopeEdit).

#include "ConstructionSave.h"
#include "EnvelopeItems.h"

#include <string>

class CQvUiPropertyGrid;

namespace envcat
{
// Adds the category and its three items at the end of the grid.
void AddEnvelopeItems(CQvUiPropertyGrid* grid, EnvelopeItems& items);
// Shows the construction's absorptance and bridges (none for id 0). False when they
// cannot be read: the items are then read-only and nothing of them is saved.
bool ShowEnvelopeItems(CQvUiPropertyGrid* grid, EnvelopeItems& items, int codeId);
// What the items hold, checked: false with the reason and the item to correct.
bool EnvelopeOfItems(const EnvelopeItems& items, ConstructionEnvelopeEdit& edit, std::string& error,
                     wxPGProperty*& wrong);
} // namespace envcat
