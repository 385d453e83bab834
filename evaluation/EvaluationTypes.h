#pragma once
// The values an evaluation takes and gives: layer rows, surface coefficients, results
// and the editor's grid form of a layer. Apart from the evaluation functions
// (ConstructionEvaluation.h) because the dialogs' public headers hold them as members.

#include "CQVCrXs.h"
#include "CString.h"

namespace envcat
{
// One layer: a material row, a thickness in millimetres and a conductivity
// correction factor.
struct LayerRow
{
    int MaterialId = 0;
    double ThickMm = 0.0;
    double XzXs = 1.0;
};

// Surface heat-transfer coefficients, W/(m²·K).
struct SurfaceCoefficients
{
    double OuterSummer = 0.0;
    double OuterWinter = 0.0;
    double Inner = 0.0;

    // The first three values of a host coefficient record. Defined here: a host that
    // includes this header links nothing of the library for it.
    static SurfaceCoefficients FromCrXs(const CQVCrXs& crXs)
    {
        return {crXs.GetWHrXs(), crXs.GetDjWHrXs(), crXs.GetNHrXs()};
    }
};

// What an evaluation gives: coefficients in W/(m²·K), attenuation (-), delay (h).
struct EvaluationResults
{
    double SummerU = 0.0;
    double WinterU = 0.0;
    double InnerU = 0.0;
    double Attenuation = 0.0;
    double DelayH = 0.0;
};

// The editor's grid form of a layer: material name, thickness text, correction text,
// material id text.
struct LayerGridRow
{
    CString Name;
    CString ThickText;
    CString XzXsText;
    CString IdText;
};
} // namespace envcat
