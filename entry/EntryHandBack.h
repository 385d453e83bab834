#pragma once
// How the construction pickers hand a chosen wall back. Inside the library only: a
// host gets the wall through the entry functions.

#include "CQVWallData.h"

namespace envcat
{
// Hands a chosen wall back into the host's object: a member-by-member copy of chosen,
// then the per-layer data set again when it has a name, or BSCId -1 and no layers when
// it has none.
void HandBackWall(const CQVWallData& chosen, CQVWallData& wall);
} // namespace envcat
