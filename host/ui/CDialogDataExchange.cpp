#include "CDialogDataExchange.h"

#include "CDialog.h"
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
    const CString t = Trimmed(text);
    if (t.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(t.c_str(), &end);
    // strtod also takes "inf", "nan" and "infinity": no quantity of a dialog is one.
    if (end != t.c_str() + t.size() || errno == ERANGE || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

bool QvUiParseInt(const CString& text, int& value)
{
    const CString t = Trimmed(text);
    if (t.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(t.c_str(), &end, 10);
    if (end != t.c_str() + t.size() || errno == ERANGE || v < INT_MIN || v > INT_MAX)
        return false;
    value = static_cast<int>(v);
    return true;
}

void DDX_Text(CDataExchange* pDX, const char* ctrlName, double& value)
{
    if (pDX->m_bFailed)
        return;
    wxWindow* window = nullptr;
    wxTextEntry* entry = TextEntryOf(pDX, ctrlName, &window);
    if (!entry)
        return;
    if (pDX->m_bSaveAndValidate)
    {
        double v = 0;
        if (!QvUiParseDouble(Nerova::FromWx(entry->GetValue()), v))
            return FailExchange(pDX, window, "请输入一个数。");
        value = v;
    }
    else
    {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*g", DBL_DIG, value);
        entry->ChangeValue(buf);
    }
}

void DDX_Text(CDataExchange* pDX, const char* ctrlName, int& value)
{
    if (pDX->m_bFailed)
        return;
    wxWindow* window = nullptr;
    wxTextEntry* entry = TextEntryOf(pDX, ctrlName, &window);
    if (!entry)
        return;
    if (pDX->m_bSaveAndValidate)
    {
        int v = 0;
        if (!QvUiParseInt(Nerova::FromWx(entry->GetValue()), v))
            return FailExchange(pDX, window, "请输入一个整数。");
        value = v;
    }
    else
    {
        entry->ChangeValue(wxString::Format("%d", value));
    }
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
