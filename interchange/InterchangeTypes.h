#pragma once
// The plain types of the catalog export and import that a program sees: progress
// reports and what an import added, replaced and refused.

#include <functional>
#include <string>
#include <vector>

namespace envcat::interchange
{
// Work done so far and in all, for a progress display.
using ProgressFn = std::function<void(long long done, long long total)>;

// One entry a merge added, replaced or refused.
struct MergeEntry
{
    enum class Kind
    {
        MaterialType,
        Material,
        Category,
        Type,
        Construction
    };
    Kind kind;
    std::string name;   // the path of names, "type/material" or "category/type/construction"
    std::string reason; // for a refused entry: what differs, or what it needs
};

// What a merge did (or, for a dry run, would do).
struct MergeReport
{
    std::vector<MergeEntry> added;
    std::vector<MergeEntry> replaced;
    std::vector<MergeEntry> refused; // conflicts kept as the catalog has them
    long long unchanged = 0;         // entries already in the catalog with the same values
};
} // namespace envcat::interchange
