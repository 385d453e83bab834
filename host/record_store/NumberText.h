#pragma once
// A number typed or stored as text, read as a whole: what a dialog's number edit and a
// coefficient box accept.

#include "CString.h"

namespace Nerova
{
// True when the text, blanks around it aside, is one finite number as strtod reads it
// (no trailing characters, no overflow, no "inf", "nan" or hexadecimal); value is then that number.
bool ParseWholeNumber(const CString& text, double& value);
} // namespace Nerova
