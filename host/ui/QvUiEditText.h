#pragma once
// What a dialog reads from an edit box: its text without surrounding white space, and
// the number at its start as atof reads it.

#include "CString.h"

class wxTextCtrl;

namespace Nerova
{
// The box's text with leading and trailing white space removed; "" without a box.
CString GetTrimmedText(const wxTextCtrl* edit);
// The longest leading number of the box's text, 0 when it has none (atof).
double GetEditDouble(const wxTextCtrl* edit);
} // namespace Nerova
