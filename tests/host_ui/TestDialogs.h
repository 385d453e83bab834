#pragma once
// The test dialog of TestDialogs.xrc and the resource module that holds it.

#include "CQVContextResourceOverride.h"
#include "CXTResizeDialog.h"

#include <wx/textctrl.h>

#include <type_traits>

void HostUiTestInitXrc();

inline HINSTANCE TestResources()
{
    static CQVResourceModule module({&HostUiTestInitXrc});
    return &module;
}

// Two edits exchanged as a double and a text.
template <class Base> class CTestEditsDlgT : public Base
{
public:
    explicit CTestEditsDlgT(wxWindow* parent = nullptr) : Base("IDD_TEST_EDITS", parent) {}

    void DoDataExchange(CDataExchange* pDX) override
    {
        Base::DoDataExchange(pDX);
        DDX_Text(pDX, "IDC_EDT_A", m_dValue);
        DDX_Text(pDX, "IDC_EDT_NAME", m_strName);
    }

    bool OnInitDialog() override
    {
        Base::OnInitDialog();
        if constexpr (std::is_base_of_v<CXTResizeDialog, Base>)
        {
            if (!m_strPlacement.empty())
                this->AutoLoadPlacement(m_strPlacement);
        }
        return true;
    }

    bool PreTranslateMessage(wxKeyEvent& event) override
    {
        // Enter is consumed while the flag is set (the value edit's rule in the browser).
        if (m_bConsumeEnter && event.GetKeyCode() == WXK_RETURN)
        {
            ++m_nEnterConsumed;
            this->UpdateData(true);
            return true;
        }
        return Base::PreTranslateMessage(event);
    }

    wxTextCtrl* Edit(const char* name) { return this->template GetDlgItemAs<wxTextCtrl>(name); }

    double m_dValue = 0;
    CString m_strName;
    CString m_strPlacement;
    bool m_bConsumeEnter = false;
    int m_nEnterConsumed = 0;
};

using CTestEditsDlg = CTestEditsDlgT<CDialog>;
using CTestResizeDlg = CTestEditsDlgT<CXTResizeDialog>;
