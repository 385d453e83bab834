#pragma once
// For hosts that load libenvcat.so at run time: the type of WriteProjectBook and its
// symbol name for dlsym (the C++ name as the Itanium ABI mangles it with libstdc++'s
// strings). Including this header checks at compile time that the type matches the
// declaration in ProjectBook.h.

#include "ProjectBook.h"

namespace envcat::drawing::Symbols
{
using WriteProjectBookFn = bool (*)(Tavrel::CADODatabase*, const std::string&, const std::string&,
                                    ProjectBookResult&);

inline constexpr const char* kWriteProjectBook =
    "_ZN6envcat7drawing16WriteProjectBookEPN6Tavrel12CADODatabaseERKNSt7__cxx1112basic_"
    "stringIcSt11char_traitsIcESaIcEEESB_RNS0_17ProjectBookResultE";

// Unevaluated: the cast fails to compile when the declaration changes; nothing is linked.
static_assert(sizeof(static_cast<WriteProjectBookFn>(&WriteProjectBook)) > 0);
} // namespace envcat::drawing::Symbols
