#include "CDialogDataExchange.h"

#include "CDialog.h"
#include "NumberText.h"
#include "QVMessage.h"
#include "QvUiText.h"

#include <wx/checkbox.h>
#include <wx/textentry.h>

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
CString Trimmed(const CString& text)
{
    CString t = text;
    t.Trim();
    return t;
}

void FailExchange(CDataExchange* pDX, wxWindow* ctrl, const char* message)
{
    pDX->m_bFailed = true;
    Nerova::ShowMessage(message, Nerova::MessageIcon::Plain); // a plain OK box, no icon
    if (ctrl)
    {
        ctrl->SetFocus();
        if (auto* entry = dynamic_cast<wxTextEntry*>(ctrl))
            entry->SelectAll();
    }
}

wxTextEntry* TextEntryOf(CDataExchange* pDX, const char* ctrlName, wxWindow** window)
{
    *window = pDX->m_pDlgWnd->GetDlgItem(ctrlName);
    wxASSERT_MSG(*window, wxString::Format("no control %s in the dialog template", ctrlName));
    return dynamic_cast<wxTextEntry*>(*window);
}
} // namespace

bool QvUiParseDouble(const CString& text, double& value)
{
    return Nerova::ParseWholeNumber(text, value);
}

bool QvUiParseInt(const CString& text, int& value)
{
    return Nerova::ParsePlainInteger(Trimmed(text), value);
}

namespace
{
// One number edit's transfer: on save the whole text must parse, else the message is
// shown and the exchange fails; on load the value is shown in `shown`'s form.
template <class T, class Parse, class Show>
void ExchangeNumber(CDataExchange* pDX, const char* ctrlName, T& value, Parse parse,
                    const char* message, Show shown)
{
    if (pDX->m_bFailed)
        return;
    wxWindow* window = nullptr;
    wxTextEntry* entry = TextEntryOf(pDX, ctrlName, &window);
    if (!entry)
        return;
    if (pDX->m_bSaveAndValidate)
    {
        T v = 0;
        if (!parse(Nerova::FromWx(entry->GetValue()), v))
            return FailExchange(pDX, window, message);
        value = v;
    }
    else
    {
        entry->ChangeValue(shown(value));
    }
}
} // namespace

void DDX_Text(CDataExchange* pDX, const char* ctrlName, double& value)
{
    ExchangeNumber(pDX, ctrlName, value, QvUiParseDouble, "请输入一个数。",
                   [](double v)
                   {
                       char buf[64];
                       std::snprintf(buf, sizeof buf, "%.*g", DBL_DIG, v);
                       return wxString(buf);
                   });
}

void DDX_Text(CDataExchange* pDX, const char* ctrlName, int& value)
{
    ExchangeNumber(pDX, ctrlName, value, QvUiParseInt, "请输入一个整数。",
                   [](int v) { return wxString::Format("%d", v); });
}

void DDX_Text(CDataExchange* pDX, const char* ctrlName, CString& value)
{
    if (pDX->m_bFailed)
        return;
    wxWindow* window = nullptr;
    wxTextEntry* entry = TextEntryOf(pDX, ctrlName, &window);
    if (!entry)
        return;
    if (pDX->m_bSaveAndValidate)
        value = Nerova::FromWx(entry->GetValue());
    else
        entry->ChangeValue(Nerova::ToWx(value));
}

void DDX_Check(CDataExchange* pDX, const char* ctrlName, int& value)
{
    if (pDX->m_bFailed)
        return;
    auto* box = dynamic_cast<wxCheckBox*>(pDX->m_pDlgWnd->GetDlgItem(ctrlName));
    wxASSERT_MSG(box, wxString::Format("no check box %s in the dialog template", ctrlName));
    if (!box)
        return;
    if (pDX->m_bSaveAndValidate)
        value = box->GetValue() ? 1 : 0;
    else
        box->SetValue(value != 0);
}
