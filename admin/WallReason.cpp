#include "WallReason.h"

#include "CQVBSDataAdmin.h"
#include "CQVBoundingStructure.h"
#include "CQVTimbering.h"
#include "CompositionLists.h"
#include "DisplayText.h"
#include "QVMessage.h"

#include <map>

namespace envcat
{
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
    std::vector<int> ids;
    std::vector<double> thicknesses, factors;
    if (!ReadCompositionLists(composition.TIdS, composition.HouDuS, composition.XzXsS, ids,
                              thicknesses, factors)
             .empty())
        return "构造层数据有误";
    std::map<int, CQVMateralData> stored;
    if (!CQVTimbering::ReadByIds(CQVBoundingStructureData::ListIds(composition.TIdS), stored,
                                 nullptr))
        return Nerova::kDatabaseErrorText;
    for (size_t layer = 0; layer < ids.size(); ++layer)
        if (!stored.count(ids[layer]))
            return FormatString("第 %zu 层的材质已不存在", layer + 1);
    return "构造层数据有误";
}
} // namespace envcat
