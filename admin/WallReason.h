#pragma once
// Why a construction the browser lists has no values, in the user's words: the text its
// names grid shows in place of the numbers.

#include "CString.h"

namespace envcat
{
// For the construction with this ID, read from the catalog database now: "没有构造层"
// (no composition, or one without layers), "第 2 层的材质已不存在" (the first layer
// whose material is gone), "构造层数据有误" (lists that cannot be read as layers), or
// "无法计算" (sound lists whose values the calculation refuses). A read that fails
// gives the database error text.
CString UndefinedWallReason(int bscId);
} // namespace envcat
