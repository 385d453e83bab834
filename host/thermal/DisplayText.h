#pragma once
// Display texts of the thermal values and the splitting of stored comma lists.

#include "CQVArray.h"
#include "CString.h"

namespace Nerova
{
// Fixed notation with the given decimals ("%.*f"); NaN and infinities give "-".
// Decimals below 0 count as 0, above 30 as 30.
CString DblToStr(double value, int decimals);
// The value as stored: the shortest plain text that reads back to the same double
// ("0.0335", "1700", "1e-07"); NaN and infinities give "-".
CString DblToFullStr(double value);
// "%d".
CString IntToStr(int value);
// Replaces pieces by the parts of text between separators: empty text gives no pieces;
// otherwise one piece per separator plus one, empty pieces kept ("1,,2" gives "1", "",
// "2"; "1," gives "1", ""). An empty separator gives the whole text as one piece.
// Returns the number of pieces.
int SplitString(const CString& text, CQVArray<CString>& pieces, const CString& separator);
int SplitString(const CString& text, CQVArray<CString>& pieces, char separator);
} // namespace Nerova
