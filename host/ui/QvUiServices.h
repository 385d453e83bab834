#pragma once
// The user-interface services of the host on wx: message boxes for the host message
// service, a replaceable file-open service and tooltips.

#include "CString.h"

#include <functional>
#include <vector>

class wxWindow;

namespace Nerova
{
// Points the host message service at wx message dialogs: the exact text, the icon of
// its kind (none for MessageIcon::Plain), OK ("确定") or OK/Cancel ("确定"/"取消") with Cancel as
// the default button, captioned with the title of the dialog the box is shown over
// (else kDefaultMessageCaption). Where no window can be shown (CanShowWindows() false)
// the message goes to stderr and a question is answered Cancel.
void InstallWxMessageHandler();

// The caption of a message box over no dialog of its own.
inline constexpr const char* kDefaultMessageCaption = "提示";

// True when this thread can show a window: a wx GUI application exists and this is
// its main thread.
bool CanShowWindows();

// Where a chooser starts: the folder last chosen in a chooser of the same kind
// (remembered in the settings, [FileChooser] Documents or Pictures), else the user's
// documents or pictures folder, else the home folder.
enum class ChooserFolder
{
    Documents,
    Pictures,
};

// The file-open service. filter uses the "描述(*.JPG)|*.JPG||" form (patterns with "*"
// and "?" only, matched with letter case); returns the chosen full path, or empty when
// cancelled. The chooser's buttons read "打开" (for a file to write: "保存") and "取消"
// whatever the process locale; it is 640 × 460, so it fits a 1366 × 768 screen.
struct FileOpenRequest
{
    CString caption; // the chooser's title; "打开" when empty
    CString filter;
    CString defaultExt;
    CString initialFile;
    wxWindow* parent = nullptr;
    // A file to write: the dialog asks for a name (the file need not exist) and asks
    // before an existing file is replaced. A name typed without an extension gets the
    // one of the chosen filter when that is a single "*.ext", else defaultExt.
    bool save = false;
    ChooserFolder folder = ChooserFolder::Documents;
};
// The folder a chooser of this kind starts in (see ChooserFolder).
CString ChooserStartFolder(ChooserFolder folder);
using FileOpenHandler = std::function<CString(const FileOpenRequest&)>;
CString ShowFileOpenDialog(const FileOpenRequest& request);
// Replaces the handler (tests script it: wx's own dialog cannot be filled on GTK);
// an empty handler restores the wx file dialog. Returns the previous handler.
FileOpenHandler SetFileOpenHandler(FileOpenHandler handler);
// The wildcard wx uses for a filter of the "描述(*.JPG)|*.JPG||" form.
CString ToWxWildcard(const CString& filter);
} // namespace Nerova

// Tooltips of a dialog's controls. Create, then Activate; the timing and width apply to
// all tooltips of the process, as wx has only one setting for them.
class CQvUiToolTip
{
public:
    bool Create(wxWindow* owner, bool bAlwaysTip = true);
    void Activate(bool bActivate);
    // Time in milliseconds before an open tip goes away.
    void SetAutoPopDelay(int ms);
    void SetMaxTipWidth(int px);
    int GetMaxTipWidth() const { return m_nMaxWidth; }
    void AddTool(wxWindow* ctrl, const CString& text);
    CString GetToolText(wxWindow* ctrl) const;
    // The host relays every message to its tooltip control; wx needs no relay.
    void RelayEvent() {}

private:
    wxWindow* m_owner = nullptr;
    std::vector<std::pair<wxWindow*, CString>> m_tools;
    bool m_bActive = false;
    int m_nMaxWidth = -1;
};
