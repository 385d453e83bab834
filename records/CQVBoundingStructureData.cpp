#include "CQVBoundingStructureData.h"

#include "CQVTimbering.h"
#include "CompositionLists.h"

#include "NumberText.h"

#include <string_view>

namespace
{
// Calls take with each comma-separated piece of text, as Nerova::SplitString cuts it
// (nothing for an empty text, every piece kept, empty ones too). The pieces are views
// of the text: the lists are read for every wall of a refresh and every construction
// of an export, and a copy per piece cost more than the numbers themselves. Each piece
// is parsed on its own, so a number never runs on past its comma.
template <class Take> void ForEachPiece(const CString& text, Take take)
{
    if (text.empty())
        return;
    const std::string_view all(text);
    std::string_view::size_type start = 0;
    for (;;)
    {
        const std::string_view::size_type at = all.find(',', start);
        take(all.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos)
            break;
        start = at + 1;
    }
}

// The piece without the blanks around it.
std::string_view Trimmed(std::string_view piece)
{
    const char* blanks = " \t";
    const std::string_view::size_type first = piece.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return std::string_view();
    return piece.substr(first, piece.find_last_not_of(blanks) - first + 1);
}

// Reads every element of one list with `parse`; an element that is not a number reads
// as `leading` takes it (its longest leading number, 0 when none, as atof and atoi do)
// and the first such one is described in the result ("the thickness 'abc' of layer 2 is
// not a number").
template <class T, class Parse, class Leading>
CString ReadList(const CString& text, const char* what, std::vector<T>& out, Parse parse,
                 Leading leading)
{
    out.clear();
    CString bad;
    ForEachPiece(text,
                 [&](std::string_view piece)
                 {
                     T v{};
                     if (!parse(Trimmed(piece), v))
                     {
                         v = leading(piece);
                         if (bad.empty())
                             bad = FormatString("the %s '%s' of layer %d is not a number", what,
                                                CString(piece.data(), piece.size()).c_str(),
                                                static_cast<int>(out.size()) + 1);
                     }
                     out.push_back(v);
                 });
    return bad;
}

// Why the lists are damaged data because of a material they name that does not exist,
// or empty.
CString MissingMaterial(const std::vector<int>& ids, const std::map<int, CQVMateralData>& materials)
{
    for (size_t layer = 0; layer < ids.size(); ++layer)
        if (materials.find(ids[layer]) == materials.end())
            return FormatString("layer %d uses material %d, which does not exist",
                                static_cast<int>(layer) + 1, ids[layer]);
    return CString();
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
    ReadIdList(tIdS, ids);
    return ids;
}

CString ReadIdList(const CString& tIdS, std::vector<int>& ids)
{
    return ReadList(
        tIdS, "material id", ids,
        [](std::string_view t, int& v) { return Nerova::ParsePlainInteger(t, v); },
        [](std::string_view piece) { return Nerova::LeadingInteger(piece); });
}

CString ReadNumberList(const CString& text, const char* what, std::vector<double>& values)
{
    return ReadList(
        text, what, values,
        [](std::string_view t, double& v) { return Nerova::ParsePlainDecimal(t, v); },
        [](std::string_view piece) { return Nerova::LeadingNumber(piece); });
}

CString ReadCompositionLists(const CString& tIdS, const CString& houDuS, const CString& xzXsS,
                             std::vector<int>& ids, std::vector<double>& thick,
                             std::vector<double>& factors)
{
    // Reading a damaged element as 0 (or a missing one as 0 mm) would give a plausible
    // coefficient for a construction that is not the one stored: say what is wrong
    // instead, and let the evaluation give undefined results.
    const CString badIds = ReadIdList(tIdS, ids);
    const CString badThick = ReadNumberList(houDuS, "thickness", thick);
    const CString badFactors = ReadNumberList(xzXsS, "correction factor", factors);
    if (ids.empty())
        return "it has no layers";
    if (thick.size() != ids.size() || factors.size() != ids.size())
        return FormatString("its lists differ in length (%d materials, %d thicknesses, "
                            "%d correction factors)",
                            static_cast<int>(ids.size()), static_cast<int>(thick.size()),
                            static_cast<int>(factors.size()));
    return !badIds.empty() ? badIds : !badThick.empty() ? badThick : badFactors;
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
    std::vector<int> ids;
    std::vector<double> thick, factors;
    m_strDamage = ReadCompositionLists(TIdS, HouDuS, XzXsS, ids, thick, factors);
    if (m_strDamage.empty())
        m_strDamage = MissingMaterial(ids, materials);
    for (const int id : ids)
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
    for (const double v : thick)
        HouDuAry.Add(v);
    for (const double v : factors)
        XzXsAry.Add(v);
}

double CQVBoundingStructureData::GetLayerThick(int i) const
{
    return i >= 0 && i < HouDuAry.GetSize() ? HouDuAry[i] : 0.0;
}

double CQVBoundingStructureData::GetLayerXzXs(int i) const
{
    return i >= 0 && i < XzXsAry.GetSize() ? XzXsAry[i] : 1.0;
}
