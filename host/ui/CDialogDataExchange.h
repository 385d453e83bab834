#pragma once
// Data exchange between a dialog's controls and its members (DoDataExchange), and the
// number parse it uses. Included by CDialog.h: every dialog has it.

#include "CString.h"

class CDialog;

// Transfer of control values to and from dialog members (DoDataExchange).
class CDataExchange
{
public:
    CDataExchange(CDialog* dlg, bool bSaveAndValidate)
        : m_pDlgWnd(dlg), m_bSaveAndValidate(bSaveAndValidate)
    {
    }

    CDialog* m_pDlgWnd;
    bool m_bSaveAndValidate;
    // Set by the first value that could not be transferred; later transfers are skipped.
    bool m_bFailed = false;
};

// Edit-box transfers, the control named by its XRC name. On save a text that is not a
// number shows the toolkit's message in a plain box ("请输入一个数。" / "请输入一个整数。"),
// focuses the control and fails the exchange. Loading uses the quiet ChangeValue (no text event).
void DDX_Text(CDataExchange* pDX, const char* ctrlName, double& value);
void DDX_Text(CDataExchange* pDX, const char* ctrlName, int& value);
void DDX_Text(CDataExchange* pDX, const char* ctrlName, CString& value);
// Check box transfer: 1 checked, 0 unchecked.
void DDX_Check(CDataExchange* pDX, const char* ctrlName, int& value);

// The number parse of the data exchange: the whole text, blanks at both ends allowed,
// must be a finite number ("inf" and "nan" are refused). Exposed for dialogs that
// validate the same way.
bool QvUiParseDouble(const CString& text, double& value);
bool QvUiParseInt(const CString& text, int& value);
