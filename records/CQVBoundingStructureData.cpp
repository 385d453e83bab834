#include "CQVBoundingStructureData.h"

#include "CQVTimbering.h"
#include "DisplayText.h"

#include <climits>
#include <cstdlib>

namespace
{
// atoi without its undefined overflow: leading white space skipped, the longest
// leading number taken, 0 when there is none; out-of-range values are clamped.
int ListInt(const CString& piece)
{
    const long v = std::strtol(piece.c_str(), nullptr, 10);
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

double ListDouble(const CString& piece)
{
    return std::strtod(piece.c_str(), nullptr);
}

void SplitNumbers(const CString& text, CQVArray<double>& out)
{
    CQVArray<CString> pieces;
    Nerova::SplitString(text, pieces, ',');
    for (const CString& piece : pieces)
        out.Add(ListDouble(piece));
}
} // namespace

CQVBoundingStructureData::CQVBoundingStructureData()
{
    CQVBoundingStructureData::Init();
}

void CQVBoundingStructureData::Init()
{
    BSId = 0;
    BSCId = 0;
    TIdS.Empty();
    HouDuS.Empty();
    XzXsS.Empty();
    HaveDemoBMP = 0;
    TimberingAry.RemoveAll();
    HouDuAry.RemoveAll();
    XzXsAry.RemoveAll();
}

void CQVBoundingStructureData::MakeArray()
{
    TimberingAry.RemoveAll();
    HouDuAry.RemoveAll();
    XzXsAry.RemoveAll();

    CQVTimbering material;
    CQVArray<CString> pieces;
    Nerova::SplitString(TIdS, pieces, ',');
    for (const CString& piece : pieces)
    {
        const int id = ListInt(piece);
        // A failed read leaves the record as it was; reset it so that a missing
        // material shows as a layer without a name instead of a copy of the previous
        // layer's material.
        material.Init();
        if (!material.ReadData(id, nullptr))
            material.SetStuffID(id);
        TimberingAry.Add(material);
    }
    SplitNumbers(HouDuS, HouDuAry);
    SplitNumbers(XzXsS, XzXsAry);
}

double CQVBoundingStructureData::GetLayerThick(int i) const
{
    return i >= 0 && i < HouDuAry.GetSize() ? HouDuAry[i] : 0.0;
}

double CQVBoundingStructureData::GetLayerXzXs(int i) const
{
    return i >= 0 && i < XzXsAry.GetSize() ? XzXsAry[i] : 1.0;
}
