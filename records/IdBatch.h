#pragma once
// Reading the rows of many records by ID, a batch of IDs per statement.

#include "ADODatabase.h"
#include "CString.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace envcat
{
// Ids per statement: well below the parameter limits of both engines.
constexpr std::size_t kIdsPerStatement = 500;

// The list "(?,?,…)" of ids[first…first + kIdsPerStatement) for "where … in", their
// values appended to params.
inline CString IdBatch(const std::vector<int>& ids, std::size_t first, Tavrel::SqlParams& params)
{
    const std::size_t last = std::min(ids.size(), first + kIdsPerStatement);
    CString list = "(";
    for (std::size_t i = first; i < last; ++i)
    {
        list += i == first ? "?" : ",?";
        params.emplace_back(ids[i]);
    }
    return list + ")";
}
} // namespace envcat
