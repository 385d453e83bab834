#pragma once
// Numbers from text: the one reader of a number that every part of the program uses —
// settings, the stored layer lists, the interchange files, command-line options and the
// dialogs' number edits. Each caller checks its own range on top.
//
// A number is a plain decimal, the whole text: an optional sign, digits with at most one
// decimal point (at least one digit), an optional exponent, and nothing else — no blanks,
// no hexadecimal, no "inf" or "nan", no decimal comma — and within a double's range once
// read ("1e400" and "1e-400" are no numbers). It is read in the C form whatever the
// process locale. "-0" reads as 0.

#include "CString.h"

#include <string_view>

namespace Nerova
{
// The plain decimal number that is `text` as a whole; false (and `out` left alone) for
// anything else.
bool ParsePlainDecimal(std::string_view text, double& out);

// The whole number that is `text` as a whole: an optional sign and digits only, within
// the range of the type; false (and `out` left alone) for anything else.
bool ParsePlainInteger(std::string_view text, long long& out);
bool ParsePlainInteger(std::string_view text, int& out);

// What a person typed into a number edit: the blanks around the text are dropped, then
// the rest must be a plain decimal number as above.
bool ParseWholeNumber(const CString& text, double& value);

// The conversion of the fields whose text is taken like atof and atoi: blanks before it
// skipped, the longest leading number as above taken, 0 when there is none (or when it
// does not fit: "1e400" gives 0, as does "0x10" or "inf").
double LeadingNumber(std::string_view text);
int LeadingInteger(std::string_view text);
} // namespace Nerova
