#pragma once
// The sources and vapour data of the starter catalog for a catalog made before it kept
// them: each material and construction of the starter catalog that the catalog still
// holds unchanged gets the source (and a material the vapour data) it lacks.

#include "ADODatabase.h"

#include <string>

namespace cli
{
struct StarterFillCount
{
    int materialSources = 0;
    int constructionSources = 0;
    int vapour = 0;
    int boundaries = 0; // of categories and types
};

// Inside the caller's transaction, through the history's writes (recorded as
// "upgrade"). A material is unchanged when its type, name, density, conductivity and
// specific heat equal the starter's; a construction when its category, type, name and
// layers (material type and name, thickness, correction factor, compared as numbers)
// do. A category (or type) of a starter name without a boundary row gets the starter's
// boundary (so an inner wall between heated rooms is not checked as an outer one).
// What a record already has is never overwritten. False with error when a read or
// write failed.
bool FillStarterData(Tavrel::CADODatabase* db, StarterFillCount& count, std::string& error);
} // namespace cli
