#include "tagQVTIMBERINGCHARACTER.h"

#include "CQVTimberingData.h"

#include <limits>

namespace QVTheory
{
tagQVTIMBERINGCHARACTER::tagQVTIMBERINGCHARACTER()
    : R(std::numeric_limits<double>::quiet_NaN()), S(std::numeric_limits<double>::quiet_NaN()),
      D(std::numeric_limits<double>::quiet_NaN())
{
}

tagQVTIMBERINGCHARACTER::tagQVTIMBERINGCHARACTER(const CQVTimberingData& layer)
    : tagQVTIMBERINGCHARACTER()
{
    Thick = layer.GetThick();
    DrXs = layer.GetDrXs();
    DrXsXz = layer.GetDrXsXz();
    GMD = layer.GetGMD();
    BRr = layer.GetBRr();
}
} // namespace QVTheory
