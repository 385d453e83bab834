#include "CQVBoundingStructureData.h"

#include "CQVTimbering.h"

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

// Calls take with each comma-separated piece of text, as Nerova::SplitString cuts it
// (nothing for an empty text, every piece kept, empty ones too). One buffer serves
// every piece: the lists are read for every wall of a refresh, and a list of strings
// per text cost more than the numbers themselves. Each piece is parsed on its own, so
// a number never runs on past its comma.
template <class Take> void ForEachPiece(const CString& text, Take take)
{
    if (text.empty())
        return;
    CString piece;
    std::string::size_type start = 0;
    for (;;)
    {
        const std::string::size_type at = text.find(',', start);
        piece.assign(text, start, at == std::string::npos ? std::string::npos : at - start);
        take(piece);
        if (at == std::string::npos)
            break;
        start = at + 1;
    }
}

void SplitNumbers(const CString& text, CQVArray<double>& out)
{
    ForEachPiece(text, [&](const CString& piece) { out.Add(ListDouble(piece)); });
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

std::vector<int> CQVBoundingStructureData::ListIds(const CString& tIdS)
{
    std::vector<int> ids;
    ForEachPiece(tIdS, [&](const CString& piece) { ids.push_back(ListInt(piece)); });
    return ids;
}

int CQVBoundingStructureData::MakeArray()
{
    std::map<int, CQVMateralData> materials;
    const int ok = CQVTimbering::ReadByIds(ListIds(TIdS), materials, nullptr);
    if (!ok)
        materials.clear();
    MakeArray(materials);
    return ok;
}

void CQVBoundingStructureData::MakeArray(const std::map<int, CQVMateralData>& materials)
{
    TimberingAry.RemoveAll();
    HouDuAry.RemoveAll();
    XzXsAry.RemoveAll();
    for (const int id : ListIds(TIdS))
    {
        const auto found = materials.find(id);
        if (found != materials.end())
        {
            TimberingAry.Add(found->second);
            continue;
        }
        CQVMateralData missing;
        missing.Init();
        missing.SetStuffID(id);
        TimberingAry.Add(missing);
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
