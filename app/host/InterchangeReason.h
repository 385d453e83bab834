#pragma once
// The interchange functions give their reasons in English (the command-line tool
// prints them as they are); the demo host shows them in Chinese. The place a reason
// names (file, line, field) is kept as it is.

#include <string>

namespace envcat::host
{
// The error of an import or export in Chinese: "FILE:LINE: field F: REASON" becomes
// "FILE:LINE: 字段 F：<the reason in Chinese>". A reason not known here is returned
// unchanged.
std::string ChineseInterchangeReason(const std::string& error);
} // namespace envcat::host
