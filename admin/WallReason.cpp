#include "WallReason.h"

#include "CQVBSDataAdmin.h"
#include "CQVBoundingStructure.h"
#include "CQVTimbering.h"
#include "DisplayText.h"
#include "QVMessage.h"
#include "SqlValue.h"

#include <map>

namespace envcat
{
namespace
{
// The pieces of a stored list, blanks around them dropped; false when one is no plain
// number.
bool ListNumbers(const CString& text, std::vector<double>& numbers)
{
    CQVArray<CString> pieces;
    Nerova::SplitString(text, pieces, ',');
    numbers.clear();
    for (CString piece : pieces)
    {
        double value = 0.0;
        if (!Tavrel::ParsePlainDecimal(piece.Trim(), value))
            return false;
        numbers.push_back(value);
    }
    return true;
}
} // namespace

CString UndefinedWallReason(int bscId)
{
    CQVBoundingStructure composition;
    long id = bscId;
    if (!CQVBSDataAdmin().GetBS(composition, id))
        return Nerova::kDatabaseErrorText;
    if (composition.ID == 0 || composition.TIdS.empty())
        return "没有构造层";
    if (composition.GetDamage().empty())
        return "无法计算";
    std::vector<double> ids, thicknesses, factors;
    if (!ListNumbers(composition.TIdS, ids) || !ListNumbers(composition.HouDuS, thicknesses) ||
        !ListNumbers(composition.XzXsS, factors) || thicknesses.size() != ids.size() ||
        factors.size() != ids.size())
        return "构造层数据有误";
    std::map<int, CQVMateralData> stored;
    if (!CQVTimbering::ReadByIds(CQVBoundingStructureData::ListIds(composition.TIdS), stored,
                                 nullptr))
        return Nerova::kDatabaseErrorText;
    for (size_t layer = 0; layer < ids.size(); ++layer)
        if (!stored.count(static_cast<int>(ids[layer])))
            return FormatString("第 %zu 层的材质已不存在", layer + 1);
    return "构造层数据有误";
}
} // namespace envcat
