#pragma once
// Support of the GUI tests: every modal dialog a test runs — message boxes of the host
// message service included — goes through a hook and must be expected by the test's
// DialogScript, checked by its exact text; a real native message box is never shown.
// The shared main (GuiTestMain.cpp) starts a private Xvfb, wx, the hook, turns wx
// asserts and wx log errors into test failures, and points the host message service at
// wx message dialogs.

#include "CString.h"
#include "QVMessage.h"

#include <wx/dialog.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace envcat::gui
{
// What a test expects of the next modal dialog.
class DialogScript
{
public:
    // A handler gets the dialog (initialised, not shown) and returns its result code
    // (wxID_OK, wxID_CANCEL, ...), or wxID_NONE to let it run for real.
    using DialogHandler = std::function<int(wxDialog*)>;

    DialogScript();
    ~DialogScript(); // reports every expectation that was not met
    DialogScript(const DialogScript&) = delete;
    DialogScript& operator=(const DialogScript&) = delete;

    // The next modal dialog must be a message box with exactly this text, icon and
    // buttons; it is answered with `answer` (Nerova::IDOK or Nerova::IDCANCEL).
    void ExpectMessage(const CString& text,
                       Nerova::MessageIcon icon = Nerova::MessageIcon::Exclamation,
                       Nerova::MessageButtons buttons = Nerova::MessageButtons::Ok,
                       int answer = Nerova::IDOK);
    // The next modal dialog must be a dialog (not a message box); `what` names it in
    // failure messages.
    void ExpectDialog(const std::string& what, DialogHandler handler);
    // Texts of all message boxes seen so far.
    const std::vector<CString>& Messages() const { return m_seen; }

    // Used by the hook.
    static DialogScript* Current();
    int OnModal(wxDialog* dialog);

private:
    struct Expectation
    {
        bool message;
        CString text;
        Nerova::MessageIcon icon;
        Nerova::MessageButtons buttons;
        int answer;
        std::string what;
        DialogHandler handler;
    };
    std::deque<Expectation> m_expected;
    std::vector<CString> m_seen;
    DialogScript* m_previous;
};

// A handler that lets the dialog run for real and calls `act` once inside its modal
// loop; `act` must end the dialog (a watchdog cancels it after 20 s with a failure).
DialogScript::DialogHandler RunModal(std::function<void(wxDialog*)> act);

// Called by the modal hook when a dialog's modal run ends.
void OnModalExit(wxDialog* dialog);

// Processes pending events and paints until nothing is left (bounded).
void PumpEvents(int rounds = 20);

// Has the shown window drawn again and waits until GTK has painted it (its layout is
// then done, too); false, with a test failure, if that did not happen in time.
bool WaitUntilDrawn(wxWindow* window);

// Writes a PNG of a shown window into the build tree's screenshot folder and returns
// its path (empty on failure, with a test failure). Waits until GTK has drawn the
// window first, so it can be called right after the window was shown.
std::string SaveScreenshot(wxWindow* window, const std::string& name);
std::string ScreenshotDir();
} // namespace envcat::gui
