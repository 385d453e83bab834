#include "CQVBoundingStructureData.h"

#include "CQVTimbering.h"

#include "SqlValue.h"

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

// The piece without the blanks around it.
std::string Trimmed(const CString& piece)
{
    const char* blanks = " \t";
    const std::string::size_type first = piece.find_first_not_of(blanks);
    if (first == std::string::npos)
        return std::string();
    return piece.substr(first, piece.find_last_not_of(blanks) - first + 1);
}

bool IsListInt(const CString& piece)
{
    const std::string t = Trimmed(piece);
    const size_t start = (!t.empty() && (t[0] == '-' || t[0] == '+')) ? 1 : 0;
    return t.size() > start && t.find_first_not_of("0123456789", start) == std::string::npos;
}

bool IsListNumber(const CString& piece)
{
    double ignored = 0;
    return Tavrel::ParsePlainDecimal(Trimmed(piece), ignored);
}

// Elements of a list; 0 for an empty text (a composition without layers).
int CountPieces(const CString& text)
{
    int n = 0;
    ForEachPiece(text, [&](const CString&) { ++n; });
    return n;
}

// "the thickness 'abc' of layer 2 is not a number", for the first element that is not;
// empty when every element is one.
CString FirstNonNumber(const CString& text, bool (*isNumber)(const CString&), const char* what)
{
    CString found;
    int layer = 0;
    ForEachPiece(text,
                 [&](const CString& piece)
                 {
                     ++layer;
                     if (found.empty() && !isNumber(piece))
                         found = FormatString("the %s '%s' of layer %d is not a number", what,
                                              piece.c_str(), layer);
                 });
    return found;
}

// Why the three lists are damaged data, or empty when they are sound.
CString ListDamage(const CString& tIdS, const CString& houDuS, const CString& xzXsS,
                   const std::map<int, CQVMateralData>& materials)
{
    // Reading a damaged element as 0 (or a missing one as 0 mm) would give a plausible
    // coefficient for a construction that is not the one stored: say what is wrong
    // instead, and let the evaluation give undefined results.
    const int layers = CountPieces(tIdS);
    const int thicknesses = CountPieces(houDuS);
    const int factors = CountPieces(xzXsS);
    CString damage;
    if (layers == 0)
        damage = "it has no layers";
    else if (thicknesses != layers || factors != layers)
        damage = FormatString("its lists differ in length (%d materials, %d thicknesses, "
                              "%d correction factors)",
                              layers, thicknesses, factors);
    if (damage.empty())
        damage = FirstNonNumber(tIdS, IsListInt, "material id");
    if (damage.empty())
        damage = FirstNonNumber(houDuS, IsListNumber, "thickness");
    if (damage.empty())
        damage = FirstNonNumber(xzXsS, IsListNumber, "correction factor");
    if (!damage.empty())
        return damage;
    int layer = 0;
    for (const int id : CQVBoundingStructureData::ListIds(tIdS))
    {
        ++layer;
        if (materials.find(id) == materials.end())
            return FormatString("layer %d uses material %d, which does not exist", layer, id);
    }
    return damage;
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
    m_strDamage = "it has no layers";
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
    if (!ok)
        m_strDamage = "its materials could not be read";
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
    m_strDamage = ListDamage(TIdS, HouDuS, XzXsS, materials);
}

double CQVBoundingStructureData::GetLayerThick(int i) const
{
    return i >= 0 && i < HouDuAry.GetSize() ? HouDuAry[i] : 0.0;
}

double CQVBoundingStructureData::GetLayerXzXs(int i) const
{
    return i >= 0 && i < XzXsAry.GetSize() ? XzXsAry[i] : 1.0;
}
