#pragma once
// Captions of the material property grid (MaterialGrid.h), UTF-8.

namespace envcat::material
{
inline const char* const kCatBasic = "基本信息";
inline const char* const kCatParams = "参数";
inline const char* const kItemType = "材质类型";
inline const char* const kItemName = "材质名称";
inline const char* const kItemGMD = "干密度(kg/m^3)";
inline const char* const kItemDrXs = "导热系数(W/m*K)";
inline const char* const kItemBRr = "比热容(kJ/kg*K)";
// The editor leaves it empty when the material has no vapour data; the browser, which
// only shows it, says so.
inline const char* const kItemMu = "蒸汽渗透系数(g/m*h*Pa)";
inline const char* const kNoVapourData = "无数据";
// A thin sheet (felt, film) has the vapour resistance of the whole sheet instead of a
// permeability; one of the two, never both.
inline const char* const kItemSheetH = "薄片蒸汽渗透阻H(m^2*h*Pa/g)";
inline const char* const kSheetHRefusedText =
    "薄片材料的蒸汽渗透阻H应为大于 0 的数（m²·h·Pa/g），非薄片材料请留空！";
inline const char* const kMuAndSheetHText = "蒸汽渗透系数与薄片材料的蒸汽渗透阻H只能填写一项：薄片"
                                            "材料（油毡、薄膜）填写H，其他材料填写蒸汽渗透系数！";
// The allowed weight-humidity gain of an insulation over a heating period ([Δw], GB
// 50176 table 7.1.2); empty for a material that is no insulation.
inline const char* const kItemMaxGain = "重量湿度允许增量[Δw](%)";
inline const char* const kMaxGainRefusedText =
    "重量湿度允许增量[Δw]应为大于 0 的数（%），非保温材料请留空！";
inline const char* const kMaxGainWithoutMuText =
    "填写重量湿度允许增量[Δw]时，请同时填写蒸汽渗透系数！";
} // namespace envcat::material
