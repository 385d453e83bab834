#pragma once
// Result of the existence, insert and update operations of the catalog records. The
// numbers are part of the exported interface: the host compares against them.

namespace Nerova
{
enum DBStatusCode
{
    DBStatusFailed = 1,   // a query, insert or update failed
    DBStatusExist = 2,    // a row with the record's key exists (update: another row has the name)
    DBStatusUpdated = 3,  // the row was updated
    DBStatusAdded = 4,    // a row was inserted
    DBStatusNotExist = 6, // no row has the record's key
};
} // namespace Nerova
