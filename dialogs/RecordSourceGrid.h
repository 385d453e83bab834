#pragma once
// Builds, fills and saves the editors' "来源" items (RecordSourceItems.h).

#include "CQVRecordSource.h"
#include "CQvUiPropertyGrid.h"
#include "RecordSourceItems.h"

namespace envcat
{
// Adds the "来源" category with its three items at the end of the grid when the
// catalog keeps sources; otherwise adds nothing and the items stay null.
void AddSourceItems(CQvUiPropertyGrid* grid, RecordSourceItems& items);
// Shows the source of the record (kind, id) in the items; a record not saved yet
// (id 0) has none. False when it cannot be read (the items are then empty and
// read-only, and nothing of them is saved).
bool ShowSourceItems(CQvUiPropertyGrid* grid, RecordSourceItems& items, const char* kind, int id);
// The source the items hold, for the record (kind, id), its texts trimmed.
CQVRecordSource SourceOfItems(const RecordSourceItems& items, const char* kind, int id);
} // namespace envcat
