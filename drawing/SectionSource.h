#pragma once
// The drawing input of an evaluated wall: its layers with their materials' names and
// types from the catalog, its results, and the winter design temperatures from the
// settings (section "Drawing": "InsideTemperature", default 18, and
// "OutsideTemperature", default -10, in °C).

#include "CQVWallData.h"
#include "SectionModel.h"

#include <string>
#include <vector>

namespace envcat::drawing
{
double GetDesignInsideC();
double GetDesignOutsideC();

// The wall must have been calculated (winter and summer). A layer's material is the one
// its layer object carries (SetStuffID), or materialIds[i] when given (the editor's
// layers carry no id); an id without a row leaves the type unknown and, when the layer
// has no name, the name empty. A read of the catalog that fails (not one that finds no
// row) sets readError, when given, to a one-line reason; what was read so far is
// returned, so a picture can still show it.
SectionInput SectionFromWall(const CQVWallData& wall,
                             const std::vector<long>* materialIds = nullptr,
                             std::string* readError = nullptr);
} // namespace envcat::drawing
