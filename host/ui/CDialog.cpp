#include "CDialog.h"

#include "ADODatabase.h"
#include "QVMessage.h"
#include "QvUiText.h"

#include <wx/button.h>
#include <wx/evtloop.h>
#include <wx/grid.h>
#include <wx/propgrid/propgrid.h>
#include <wx/textctrl.h>
#include <wx/xml/xml.h>
#include <wx/xrc/xmlres.h>

#include <map>
#include <memory>
#include <tuple>

CDialog::CDialog(const char* templateName, wxWindow* parent)
    : m_strTemplate(templateName), m_pParentWnd(parent)
{
}

namespace
{
void SwitchOffHandlers(wxWindow* window)
{
    window->SetEvtHandlerEnabled(false);
    for (wxWindow* child : window->GetChildren())
        SwitchOffHandlers(child);
}

// A resource set holding one template with style flags added: the dialog is created
// with them, and the shared template stays as it is for other dialogs made from it.
// One set per (resource set, template, flags), kept for the process.
wxXmlResource* TemplateWithStyle(const CString& templateName, long extra)
{
    wxXmlResource* source = wxXmlResource::Get();
    const wxString name = Nerova::ToWx(templateName);
    const wxXmlNode* node = source->GetResourceNode(name);
    if (!node)
        return nullptr;
    using Key = std::tuple<const wxXmlResource*, wxString, long>;
    // Never destroyed: wx is gone at process exit.
    static auto& variants = *new std::map<Key, std::unique_ptr<wxXmlResource>>;
    std::unique_ptr<wxXmlResource>& variant = variants[Key(source, name, extra)];
    if (variant)
        return variant.get();

    auto* copy = new wxXmlNode(*node);
    wxString flags;
    if (extra & wxRESIZE_BORDER)
        flags = "wxRESIZE_BORDER";
    wxXmlNode* style = nullptr;
    for (wxXmlNode* child = copy->GetChildren(); child; child = child->GetNext())
    {
        if (child->GetName() == "style")
            style = child;
    }
    if (!style)
    {
        style = new wxXmlNode(copy, wxXML_ELEMENT_NODE, "style");
        new wxXmlNode(style, wxXML_TEXT_NODE, wxString(), "wxDEFAULT_DIALOG_STYLE");
    }
    wxXmlNode* text = style->GetChildren();
    if (!text)
        text = new wxXmlNode(style, wxXML_TEXT_NODE, wxString(), wxString());
    if (!flags.empty() && text->GetContent().Find(flags) == wxNOT_FOUND)
        text->SetContent(text->GetContent().empty() ? flags : text->GetContent() + "|" + flags);

    auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "resource");
    root->AddAttribute("version", "2.5.3.0");
    root->AddChild(copy);
    auto* doc = new wxXmlDocument;
    doc->SetRoot(root);
    variant = std::make_unique<wxXmlResource>(source->GetFlags());
    variant->InitAllHandlers();
    if (!variant->LoadDocument(doc, name))
    {
        variant.reset();
        return nullptr;
    }
    return variant.get();
}
} // namespace

CDialog::~CDialog()
{
    // The derived dialog's members are gone by now: none of its handlers may run.
    SwitchOffHandlers(this);
    DestroyChildren();
}

bool CDialog::CreateFromTemplate()
{
    if (m_bCreated)
        return true;
    wxXmlResource* resource = wxXmlResource::Get();
    if (const long extra = GetCreationStyle())
        resource = TemplateWithStyle(m_strTemplate, extra);
    if (!resource || !resource->LoadDialog(this, m_pParentWnd, Nerova::ToWx(m_strTemplate)))
        return false;
    m_bCreated = true;
    Bind(wxEVT_CHAR_HOOK, &CDialog::OnCharHook, this);
    Bind(wxEVT_BUTTON, &CDialog::OnButtonOK, this, wxID_OK);
    Bind(wxEVT_BUTTON, &CDialog::OnButtonCancel, this, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, &CDialog::OnCloseWindow, this);
    return true;
}

namespace
{
// True while the clicks and keys given during a long wait for the database are taken
// off the queue unseen.
bool g_droppingInput = false;

// After a long wait for the database in a user action: what the user clicked or typed
// on the frozen window is dropped, not run as later actions (a queued 取消 would
// close the dialog behind the message that is about to tell what went wrong).
void DropInputGivenMeanwhile()
{
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (!loop || !wxIsMainThread() || g_droppingInput)
        return;
    g_droppingInput = true;
    // Only input is taken off the queue here; paint and other events stay queued for
    // the event loop.
    loop->YieldFor(wxEVT_CATEGORY_USER_INPUT);
    g_droppingInput = false;
}

// While a dialog runs, every click and key press starts a new user action: a database
// connection found lost during one action is connected again by the next one.
class UserActions : public wxEventFilter
{
public:
    UserActions()
    {
        // Opening the dialog is an action of its own.
        Tavrel::NoteUserAction();
        Tavrel::SetLongWaitHandler(DropInputGivenMeanwhile);
        wxEvtHandler::AddFilter(this);
    }
    ~UserActions() override { wxEvtHandler::RemoveFilter(this); }
    UserActions(const UserActions&) = delete;
    UserActions& operator=(const UserActions&) = delete;

    int FilterEvent(wxEvent& event) override
    {
        if (g_droppingInput && event.GetEventCategory() == wxEVT_CATEGORY_USER_INPUT)
            return Event_Processed;
        // A key the dialog handles itself (Enter, Esc) comes as a char hook only.
        const wxEventType type = event.GetEventType();
        if (type == wxEVT_LEFT_DOWN || type == wxEVT_RIGHT_DOWN || type == wxEVT_MIDDLE_DOWN ||
            type == wxEVT_KEY_DOWN || type == wxEVT_CHAR_HOOK)
            Tavrel::NoteUserAction();
        return Event_Skip;
    }

private:
    Tavrel::CUserActionScope m_scope;
};
} // namespace

int CDialog::DoModal()
{
    if (!CreateFromTemplate())
        return -1;
    const UserActions actions;
    SetReturnCode(0);
    OnInitDialog();
    const int code = ShowModal();
    OnDestroy();
    if (code == wxID_OK)
        return Nerova::IDOK;
    if (code == wxID_CANCEL)
        return Nerova::IDCANCEL;
    return code;
}

bool CDialog::OnInitDialog()
{
    SetChineseStockLabels(this);
    UpdateData(false);
    return true;
}

void CDialog::DoDataExchange(CDataExchange*) {}

bool CDialog::UpdateData(bool bSaveAndValidate)
{
    CDataExchange dx(this, bSaveAndValidate);
    DoDataExchange(&dx);
    return !dx.m_bFailed;
}

bool CDialog::PreTranslateMessage(wxKeyEvent&)
{
    return false;
}

void CDialog::OnOK()
{
    if (!UpdateData(true))
        return;
    EndDialog(Nerova::IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(Nerova::IDCANCEL);
}

void CDialog::OnDestroy() {}

void CDialog::EndDialog(int nResult)
{
    const int code = nResult == Nerova::IDOK       ? wxID_OK
                     : nResult == Nerova::IDCANCEL ? wxID_CANCEL
                                                   : nResult;
    if (IsModal())
    {
        EndModal(code);
    }
    else
    {
        SetReturnCode(code);
        Hide();
    }
}

wxWindow* CDialog::GetDlgItem(const char* name) const
{
    return FindWindow(XRCID(name));
}

void CDialog::SetWindowText(const CString& text)
{
    SetTitle(Nerova::ToWx(text));
}

CString CDialog::GetWindowText() const
{
    return Nerova::FromWx(GetTitle());
}

void CDialog::SetChineseStockLabels(wxWindow* root)
{
    for (wxWindow* child : root->GetChildren())
    {
        if (auto* button = dynamic_cast<wxButton*>(child))
        {
            switch (button->GetId())
            {
            case wxID_OK:
                button->SetLabel(Nerova::ToWx("确定"));
                break;
            case wxID_CANCEL:
                button->SetLabel(Nerova::ToWx("取消"));
                break;
            case wxID_YES:
                button->SetLabel(Nerova::ToWx("是"));
                break;
            case wxID_NO:
                button->SetLabel(Nerova::ToWx("否"));
                break;
            default:
                break;
            }
        }
        SetChineseStockLabels(child);
    }
}

namespace
{
// A single-line edit of the dialog's own layout that leaves Enter to the dialog: not an
// edit that asks for Enter itself, nor the in-place editor of a grid or property grid
// (there Enter commits the cell or item).
bool IsPlainSingleLineEdit(const wxWindow* focus, const wxWindow* dialog)
{
    const auto* edit = dynamic_cast<const wxTextCtrl*>(focus);
    if (!edit || edit->IsMultiLine() || edit->HasFlag(wxTE_PROCESS_ENTER))
        return false;
    for (const wxWindow* w = edit->GetParent(); w && w != dialog; w = w->GetParent())
    {
        if (dynamic_cast<const wxGrid*>(w) || dynamic_cast<const wxPropertyGrid*>(w))
            return false;
        if (w->IsTopLevel())
            return false;
    }
    return true;
}

// Ends the edit of an open grid-cell or property-item editor that has the focus, as
// Esc in such an editor does: the typed text is dropped, the cell or item keeps its
// value and the focus goes back to the grid. False when no such edit is open.
bool CancelInPlaceEdit(wxWindow* focus)
{
    for (wxWindow* w = focus; w && !w->IsTopLevel(); w = w->GetParent())
    {
        if (auto* grid = dynamic_cast<wxGrid*>(w))
        {
            if (!grid->IsCellEditControlShown())
                return false;
            if (wxGridCellEditor* editor =
                    grid->GetCellEditor(grid->GetGridCursorRow(), grid->GetGridCursorCol()))
            {
                editor->Reset(); // the cell's text back into the editor: nothing to save
                editor->DecRef();
            }
            grid->DisableCellEditControl();
            grid->SetFocus();
            return true;
        }
        if (auto* props = dynamic_cast<wxPropertyGrid*>(w))
        {
            if (!props->IsEditorFocused())
                return false;
            props->EditorsValueWasNotModified();
            props->RefreshEditor(); // the item's value back into the editor
            props->UnfocusEditor();
            return true;
        }
    }
    return false;
}
} // namespace

void CDialog::OnCharHook(wxKeyEvent& event)
{
    if (PreTranslateMessage(event))
        return;
    if (event.GetKeyCode() == WXK_ESCAPE && event.GetModifiers() == wxMOD_NONE)
    {
        // Esc belongs to an open cell or item editor first: it ends that edit and the
        // dialog stays. Without one, Esc cancels the dialog, also one without a
        // Cancel button (the toolkit would press OK there, or do nothing); a disabled
        // Cancel button means the dialog cannot be cancelled now.
        if (CancelInPlaceEdit(wxWindow::FindFocus()))
            return;
        const wxWindow* cancel = FindWindow(wxID_CANCEL);
        if (!cancel || cancel->IsEnabled())
            OnCancel();
        return;
    }
    // The dialog's normal processing of Enter in a single-line edit: the enabled
    // default button is pressed. GTK's own activation of the default button does not
    // reach a wx dialog's default item, so it is done here.
    const int key = event.GetKeyCode();
    if ((key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && event.GetModifiers() == wxMOD_NONE &&
        IsPlainSingleLineEdit(wxWindow::FindFocus(), this))
    {
        auto* button = dynamic_cast<wxButton*>(GetDefaultItem());
        if (button && button->IsEnabled() && button->IsShown())
        {
            wxCommandEvent click(wxEVT_BUTTON, button->GetId());
            click.SetEventObject(button);
            button->GetEventHandler()->ProcessEvent(click);
            return;
        }
    }
    event.Skip();
}

void CDialog::OnButtonOK(wxCommandEvent&)
{
    OnOK();
}

void CDialog::OnButtonCancel(wxCommandEvent&)
{
    OnCancel();
}

void CDialog::OnCloseWindow(wxCloseEvent&)
{
    OnCancel();
}
