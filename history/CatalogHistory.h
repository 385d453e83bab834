#pragma once
// The catalog's history: every row the catalog code adds, changes or deletes is also
// written to the history table, in the same transaction as the write, with the time
// (UTC), the database user, the operating-system user, the action and the row before
// and after as JSON. A failed write leaves no history row and a history row never
// stands without its write. A catalog without the history table (made before it
// existed and not upgraded yet) is written without history.
//
// The same place refuses every write to a catalog the connected user may only read.
//
// The parts: the gate (HistoryGate.h: history kept, read-only catalog), the recorded
// writes (RecordedWrites.h) and reading and restoring a change (HistoryRestore.h).

#include "HistoryGate.h"
#include "HistoryRestore.h"
#include "RecordedWrites.h"
