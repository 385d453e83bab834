#include "QvUiEditText.h"

#include "NumberText.h"
#include "QvUiText.h"

#include <wx/textctrl.h>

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
    return Nerova::LeadingNumber(GetTrimmedText(edit));
}
