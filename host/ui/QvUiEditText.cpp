#include "QvUiEditText.h"

#include "QvUiText.h"

#include <wx/textctrl.h>

#include <cstdlib>

CString Nerova::GetTrimmedText(const wxTextCtrl* edit)
{
    if (!edit)
        return CString();
    CString text = FromWx(edit->GetValue());
    text.Trim();
    return text;
}

double Nerova::GetEditDouble(const wxTextCtrl* edit)
{
    return std::atof(GetTrimmedText(edit).c_str());
}
