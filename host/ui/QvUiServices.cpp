#include "QvUiServices.h"

#include "CQVDBGlobalSetting.h"
#include "QVMessage.h"
#include "QvUiText.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/filectrl.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/generic/filectrlg.h>
#include <wx/generic/msgdlgg.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stdpaths.h>
#include <wx/textctrl.h>
#include <wx/thread.h>
#include <wx/tooltip.h>
#include <wx/toplevel.h>
#include <wx/utils.h>
#include <wx/window.h>

namespace
{
long IconStyle(Nerova::MessageIcon icon)
{
    switch (icon)
    {
    case Nerova::MessageIcon::Exclamation:
        return wxICON_EXCLAMATION;
    case Nerova::MessageIcon::Stop:
        return wxICON_ERROR;
    case Nerova::MessageIcon::Information:
        return wxICON_INFORMATION;
    case Nerova::MessageIcon::Question:
        return wxICON_QUESTION;
    case Nerova::MessageIcon::Plain:
        return 0; // the generic box draws no icon without an icon flag
    }
    return 0;
}

// The generic message box, built when it is made rather than when it is shown, so
// its controls (the icon among them) exist when the modal hooks see it.
class HostMessageBox : public wxGenericMessageDialog
{
public:
    HostMessageBox(wxWindow* parent, const wxString& text, const wxString& caption, long style)
        : wxGenericMessageDialog(parent, text, caption, style)
    {
    }

    int ShowModal() override
    {
        if (!m_bBuilt)
        {
            m_bBuilt = true;
            DoCreateMsgdialog();
        }
        return wxDialog::ShowModal();
    }

private:
    bool m_bBuilt = false;
};

wxWindow* ActiveParent()
{
    // The innermost modal dialog (the last one made that runs modally), so a message
    // stays above it and takes its title. Not the active window: right after one box
    // closed, the window manager has not made the dialog under it active again, and a
    // second box would belong to another window.
    for (auto node = wxTopLevelWindows.GetLast(); node; node = node->GetPrevious())
    {
        auto* dlg = dynamic_cast<wxDialog*>(node->GetData());
        if (dlg && dlg->IsModal() && dlg->IsShown())
            return dlg;
    }
    wxWindow* active = wxGetActiveWindow();
    if (active)
        return wxGetTopLevelParent(active);
    return wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
}

// A box without a caption of its own is titled like the dialog it belongs to; over no
// dialog (a host's main window, no window at all) it reads "提示". Never the program's
// name, which wx would take otherwise.
wxString CaptionFor(const CString& caption, wxWindow* parent)
{
    if (!caption.empty())
        return Nerova::ToWx(caption);
    if (auto* dlg = dynamic_cast<wxDialog*>(parent); dlg && !dlg->GetTitle().empty())
        return dlg->GetTitle();
    return Nerova::ToWx(Nerova::kDefaultMessageCaption);
}

int WxMessageHandler(const CString& text, const CString& caption, Nerova::MessageIcon icon,
                     Nerova::MessageButtons buttons)
{
    if (!Nerova::CanShowWindows())
        return Nerova::AnswerOnStderr(text, caption, icon, buttons);
    long style = IconStyle(icon);
    if (buttons == Nerova::MessageButtons::OkCancel)
        style |= wxOK | wxCANCEL | wxCANCEL_DEFAULT;
    else
        style |= wxOK;
    // The generic box, not GTK's own: GTK 3 message dialogs draw no icon, so an error,
    // a warning and a success would look the same. The generic box shows the icon
    // theme's dialog-warning / dialog-error / dialog-information / dialog-question.
    // Its labels are set here, so they are Chinese whatever translations are loaded.
    wxWindow* parent = ActiveParent();
    HostMessageBox dlg(parent, Nerova::ToWx(text), CaptionFor(caption, parent), style);
    if (buttons == Nerova::MessageButtons::OkCancel)
        dlg.SetOKCancelLabels(Nerova::ToWx("确定"), Nerova::ToWx("取消"));
    else
        dlg.SetOKLabel(Nerova::ToWx("确定"));
    return dlg.ShowModal() == wxID_OK ? Nerova::IDOK : Nerova::IDCANCEL;
}

// The file chooser: wx's generic file control in a dialog of the library's own, so
// its buttons carry the library's Chinese labels whatever the process locale (GTK's
// chooser takes its labels from the locale).
class FileOpenDialog : public wxDialog
{
public:
    // save: a file to write, which need not exist; an existing one is replaced only
    // when the user says so.
    FileOpenDialog(wxWindow* parent, const wxString& title, const wxString& dir,
                   const wxString& file, const wxString& wildcard, bool save)
        : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxSize(640, 460),
                   wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
          m_save(save)
    {
        m_files = new wxGenericFileCtrl(this, wxID_ANY, dir, file, wildcard,
                                        save ? wxFC_SAVE : wxFC_OPEN);
        auto* open = new wxButton(this, wxID_OK, Nerova::ToWx(save ? "保存" : "打开"));
        auto* cancel = new wxButton(this, wxID_CANCEL, Nerova::ToWx("取消"));
        open->SetDefault();
        auto* buttons = new wxStdDialogButtonSizer;
        buttons->AddButton(open);
        buttons->AddButton(cancel);
        buttons->Realize();
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(m_files, 1, wxEXPAND | wxALL, 8);
        sizer->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
        SetSizer(sizer);
        // The control's own texts: its check box in Chinese too, and the caret in the
        // file name field, so a typed name or path goes there.
        for (wxWindow* child : m_files->GetChildren())
        {
            if (auto* hidden = dynamic_cast<wxCheckBox*>(child))
                hidden->SetLabel(Nerova::ToWx("显示隐藏文件"));
            else if (auto* name = dynamic_cast<wxTextCtrl*>(child))
                Bind(wxEVT_INIT_DIALOG,
                     [name](wxInitDialogEvent& event)
                     {
                         event.Skip();
                         name->SetFocus();
                     });
        }
        Bind(
            wxEVT_BUTTON, [this](wxCommandEvent&) { Accept(); }, wxID_OK);
        m_files->Bind(wxEVT_FILECTRL_FILEACTIVATED, [this](wxFileCtrlEvent&) { Accept(); });
    }

    wxString GetPath() const { return m_path; }
    int GetFilterIndex() const { return m_files->GetFilterIndex(); }

private:
    // Only an existing file is taken (for a file to write: a name that is no folder, and
    // an existing file only when the user agrees to replace it); otherwise the chooser
    // stays open.
    void Accept()
    {
        const wxString path = m_files->GetPath();
        if (m_save)
        {
            if (m_files->GetFilename().empty() || wxDirExists(path))
                return;
            if (wxFileExists(path) &&
                Nerova::ShowMessage("文件已存在，是否替换？\r\n" + Nerova::FromWx(path),
                                    Nerova::MessageIcon::Question,
                                    Nerova::MessageButtons::OkCancel) != Nerova::IDOK)
                return;
        }
        else if (!wxFileExists(path))
            return;
        m_path = path;
        EndModal(wxID_OK);
    }

    bool m_save = false;
    wxGenericFileCtrl* m_files = nullptr;
    wxString m_path;
};

const char* const kChooserSection = "FileChooser";

const char* FolderKey(Nerova::ChooserFolder folder)
{
    return folder == Nerova::ChooserFolder::Pictures ? "Pictures" : "Documents";
}

// The extension of filter number index when its pattern is a single "*.ext".
CString FilterExtension(const CString& filter, int index)
{
    // Description and pattern alternate: the pattern of filter i is part 2i + 1.
    const CString wildcard = Nerova::ToWxWildcard(filter);
    size_t start = 0;
    for (int part = 0; part < 2 * index + 1; ++part)
    {
        start = wildcard.find('|', start);
        if (start == CString::npos)
            return CString();
        ++start;
    }
    const CString pattern = wildcard.substr(start, wildcard.find('|', start) - start);
    if (pattern.size() < 3 || pattern.compare(0, 2, "*.") != 0 ||
        pattern.find_first_of("*?;", 2) != CString::npos)
        return CString();
    return pattern.substr(2);
}

CString WxFileOpen(const Nerova::FileOpenRequest& request)
{
    const CString title =
        !request.caption.empty() ? request.caption : CString(request.save ? "保存" : "打开");
    FileOpenDialog dlg(request.parent, Nerova::ToWx(title),
                       Nerova::ToWx(Nerova::ChooserStartFolder(request.folder)),
                       Nerova::ToWx(request.initialFile),
                       Nerova::ToWx(Nerova::ToWxWildcard(request.filter)), request.save);
    if (dlg.ShowModal() != wxID_OK)
        return CString();
    CString path = Nerova::FromWx(dlg.GetPath());
    // The next chooser of this kind starts where this one ended.
    const CString folder = path.substr(0, path.rfind('/') + 1);
    if (!folder.empty())
        CQVDBGlobalSetting::GetGlobalSetting()->WriteSysIni(
            kChooserSection, FolderKey(request.folder), folder.c_str());
    // Without an extension typed, the chosen filter's (for a file to write) or the
    // default one is added.
    if (path.find('.', path.rfind('/') + 1) == CString::npos)
    {
        CString ext = request.save ? FilterExtension(request.filter, dlg.GetFilterIndex()) : "";
        if (ext.empty())
            ext = request.defaultExt;
        if (!ext.empty())
            path += "." + ext;
    }
    return path;
}

Nerova::FileOpenHandler& CurrentFileOpen()
{
    static Nerova::FileOpenHandler handler = WxFileOpen;
    return handler;
}
} // namespace

void Nerova::InstallWxMessageHandler()
{
    SetMessageHandler(WxMessageHandler);
}

bool Nerova::CanShowWindows()
{
    // A console application has no windowing toolkit set up, and GTK may be used from
    // its main thread only.
    return wxTheApp && wxTheApp->IsGUI() && wxIsMainThread();
}

CString Nerova::ChooserStartFolder(ChooserFolder folder)
{
    const CString last =
        CQVDBGlobalSetting::GetGlobalSetting()->GetSysIni(kChooserSection, FolderKey(folder), "");
    if (!last.empty() && wxDirExists(ToWx(last)))
        return last;
    const wxString user = wxStandardPaths::Get().GetUserDir(folder == ChooserFolder::Pictures
                                                                ? wxStandardPaths::Dir_Pictures
                                                                : wxStandardPaths::Dir_Documents);
    if (!user.empty() && wxDirExists(user))
        return FromWx(user);
    return FromWx(wxGetHomeDir());
}

CString Nerova::ShowFileOpenDialog(const FileOpenRequest& request)
{
    return CurrentFileOpen()(request);
}

Nerova::FileOpenHandler Nerova::SetFileOpenHandler(FileOpenHandler handler)
{
    FileOpenHandler previous = CurrentFileOpen();
    CurrentFileOpen() = handler ? std::move(handler) : FileOpenHandler(WxFileOpen);
    return previous;
}

CString Nerova::ToWxWildcard(const CString& filter)
{
    // "a|b||" → "a|b": the trailing empty pair only ends the list.
    CString w = filter;
    while (w.size() >= 2 && w.compare(w.size() - 2, 2, "||") == 0)
        w.erase(w.size() - 2);
    return w;
}

bool CQvUiToolTip::Create(wxWindow* owner, bool)
{
    m_owner = owner;
    return owner != nullptr;
}

void CQvUiToolTip::Activate(bool bActivate)
{
    m_bActive = bActivate;
    wxToolTip::Enable(bActivate);
    for (auto& [ctrl, text] : m_tools)
    {
        if (bActivate)
            ctrl->SetToolTip(Nerova::ToWx(text));
        else
            ctrl->UnsetToolTip();
    }
}

void CQvUiToolTip::SetAutoPopDelay(int ms)
{
    wxToolTip::SetAutoPop(ms);
}

void CQvUiToolTip::SetMaxTipWidth(int px)
{
#ifdef __WXMSW__
    wxToolTip::SetMaxWidth(px);
#else
    m_nMaxWidth = px; // GTK wraps its tooltips itself
#endif
}

void CQvUiToolTip::AddTool(wxWindow* ctrl, const CString& text)
{
    if (!ctrl)
        return;
    m_tools.emplace_back(ctrl, text);
    if (m_bActive)
        ctrl->SetToolTip(Nerova::ToWx(text));
}

CString CQvUiToolTip::GetToolText(wxWindow* ctrl) const
{
    for (const auto& [c, text] : m_tools)
    {
        if (c == ctrl)
            return text;
    }
    return CString();
}
