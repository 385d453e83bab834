#pragma once
// The sheet's paragraphs on the envelope data of a construction: the average
// heat-transfer coefficient with its thermal bridges, and the summer heat-insulation
// check with its inputs, method and verdict. The sheet lays them out after the
// moisture checks; a construction without bridges and without a summer day adds none.

#include "SummerCheck.h"
#include "ThermalBridges.h"

#include <string>
#include <vector>

namespace envcat::drawing
{
struct SheetEnvelope
{
    std::vector<ThermalBridge> Bridges;
    envcat::AverageCoefficient SummerKm, WinterKm; // with the bridges
    bool HasSummer = false;                        // a design day was given
    envcat::SummerDesignDay Day;
    envcat::SummerRoom Room;
    std::string AbsorptanceSource;
    envcat::SummerCheck Summer;
};

struct SheetParagraph
{
    std::string Text;
    bool Heading = false;
    bool Red = false; // a failed or impossible check
};

std::vector<SheetParagraph> EnvelopeParagraphs(const SheetEnvelope& envelope);
} // namespace envcat::drawing
