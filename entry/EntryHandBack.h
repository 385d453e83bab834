#pragma once
// How the construction pickers hand a chosen wall back. Inside the library only: a
// host gets the wall through the entry functions.

#include "CQVWallData.h"

namespace envcat
{
// Hands a chosen wall back into the host's object: a member-by-member copy of chosen,
// which is not calculated again, when it has a name; when it has none, BSCId -1, no
// layers, and the host's own surface coefficients kept.
void HandBackWall(const CQVWallData& chosen, CQVWallData& wall);
} // namespace envcat
