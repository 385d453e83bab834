#pragma once
// The dialog base of the control package: a wxDialog whose layout is an XRC template,
// run with DoModal (1 = OK, 2 = Cancel). The window is created from the template on the
// first DoModal; OnInitDialog runs on every DoModal, OnDestroy when the modal run ends.
// Controls send events while they are destroyed (a tree reports every deleted item);
// the base destructor therefore switches every event handler of the dialog and its
// controls off before it destroys the controls, so no handler of a derived dialog runs
// on members that are already gone. Derived dialogs need no DestroyChildren() of their
// own.

#include "CDialogDataExchange.h"
#include "CString.h"

#include <wx/dialog.h>

class CDialog : public wxDialog
{
public:
    // templateName: the XRC name of the dialog template, looked up in the resource set
    // current when DoModal runs (CQVContextResourceOverride).
    explicit CDialog(const char* templateName, wxWindow* parent = nullptr);
    ~CDialog() override;

    // Creates the window from the template if needed, runs OnInitDialog and the modal loop.
    // Returns 1 (OK), 2 (Cancel), another code given to EndDialog, or -1 when the
    // template could not be loaded.
    virtual int DoModal();
    // Base: stock button labels in Chinese, then UpdateData(false). Returns true.
    virtual bool OnInitDialog();
    virtual void DoDataExchange(CDataExchange* pDX);
    // false when a value could not be transferred (the message was shown).
    bool UpdateData(bool bSaveAndValidate = true);
    // Sees every key of the dialog before the focused control does. Return true to
    // consume the key; false lets normal processing go on: Enter in a single-line edit
    // presses the enabled default button (not in an edit of a grid or property grid);
    // Esc in an open grid-cell or property-item editor ends that edit (its typed text
    // dropped) and the dialog stays; Esc anywhere else runs OnCancel.
    virtual bool PreTranslateMessage(wxKeyEvent& event);
    // OK: UpdateData(true), then EndDialog(1). Cancel (button, Escape, close box): EndDialog(2).
    virtual void OnOK();
    virtual void OnCancel();
    // Runs when the modal loop has ended, as the window would be destroyed.
    virtual void OnDestroy();

    void EndDialog(int nResult);
    bool CreateFromTemplate();
    bool IsCreated() const { return m_bCreated; }

    // A control of the template by its XRC name, or null.
    wxWindow* GetDlgItem(const char* name) const;
    template <class T> T* GetDlgItemAs(const char* name) const
    {
        return dynamic_cast<T*>(GetDlgItem(name));
    }

    // The XRC name of the dialog's template.
    const CString& GetTemplateName() const { return m_strTemplate; }

    // Window title in UTF-8.
    void SetWindowText(const CString& text);
    CString GetWindowText() const;

    // Gives the OK, Cancel, Yes, No buttons under `root` their Chinese labels.
    static void SetChineseStockLabels(wxWindow* root);

protected:
    // Window styles the dialog must be created with whatever its template says
    // (a resizable dialog's wxRESIZE_BORDER: GTK takes it only at creation).
    virtual long GetCreationStyle() const { return 0; }

    CString m_strTemplate;
    wxWindow* m_pParentWnd;

private:
    void OnCharHook(wxKeyEvent& event);
    void OnButtonOK(wxCommandEvent& event);
    void OnButtonCancel(wxCommandEvent& event);
    void OnCloseWindow(wxCloseEvent& event);

    bool m_bCreated = false;
};
