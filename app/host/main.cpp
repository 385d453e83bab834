// envcat-host: loads libenvcat.so (from its own folder, or the lib folder of the
// install), opens the catalog database of the settings (or --db URI, settings from
// --config FILE) and shows the main window, whose menu calls the library's entry
// functions. --open constructions|materials opens that browser at start (the
// construction picker on the first construction of the catalog). --screenshot FILE
// writes a PNG — of the browser when one is opened at start (or of a message box that
// comes up first), else of the main window — and exits. A catalog that cannot be
// opened is told on stderr and, where there is a display, in a message box.

#include "EnvcatLibrary.h"
#include "HostFrame.h"
#include "HostOptions.h"
#include "QVMessage.h"
#include "QvUiServices.h"
#include "SystemCalls.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace
{
envcat::host::HostOptions g_options;
// The exit code when wx's own run gives none: a failure in OnInit, which wx reports as
// -1 (255) whatever was set.
int g_exitCode = 0;
// The catalog database opened before wx starts (on failure: the one that could not
// be, its password hidden).
std::string g_openedUri;
// Why the catalog could not be opened, for the message box wx then starts only for.
std::string g_startupError;

// How long a screenshot run may take before it gives up: the library's windows are
// answered and closed one after the other, but a window that refuses to close must not
// keep a headless run alive for ever.
constexpr int kScreenshotDeadlineMs = 60000;
// How often a screenshot run looks for the next window to answer, and for how many
// looks a window must have been on top before it is photographed (drawn by GTK).
constexpr int kScreenshotPollMs = 250;
constexpr int kTicksBeforeShot = 3;

// The button a hand pressing Enter would press: Cancel for a question whose default
// is Cancel, else OK for a message box; other dialogs are cancelled.
int DefaultAnswer(wxDialog* dlg)
{
    if (auto* box = dynamic_cast<wxMessageDialogBase*>(dlg))
        return (box->GetMessageDialogStyle() & wxCANCEL_DEFAULT) ? wxID_CANCEL : wxID_OK;
    return wxID_CANCEL;
}

// The modal dialog on top, or null.
wxDialog* TopModalDialog()
{
    wxDialog* top = nullptr;
    for (wxWindow* w : wxTopLevelWindows)
    {
        if (auto* dlg = dynamic_cast<wxDialog*>(w); dlg && dlg->IsModal())
            top = dlg;
    }
    return top;
}

// A one-line text broken at blanks into lines of at most `width` bytes (a longer word
// keeps its own line), so a message box stays narrower than the screen.
std::string Wrapped(const std::string& text, size_t width)
{
    std::string out, line;
    size_t from = 0;
    while (from < text.size())
    {
        size_t to = text.find(' ', from);
        if (to == std::string::npos)
            to = text.size();
        const std::string word = text.substr(from, to - from);
        if (!line.empty() && line.size() + 1 + word.size() > width)
        {
            out += line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        from = to + 1;
    }
    return out + line;
}

class HostApp : public wxApp
{
public:
    bool OnInit() override
    {
        if (!g_startupError.empty())
            return TellStartupError();
        std::string error;
        if (!m_library.LoadFromProgramDir(error))
        {
            std::fprintf(stderr, "envcat-host: %s\n", error.c_str());
            g_exitCode = 1;
            return false;
        }
        envcat::host::LoadToolkitTranslations();
        // No message handler is installed here: the library puts up its own message
        // boxes when it registers with this application.
        wxInitAllImageHandlers();
        m_frame = new envcat::host::HostFrame(m_library, g_openedUri);
        m_frame->Show();
        if (!g_options.open.empty())
            CallAfter([this] { OpenAtStart(); });
        else if (!g_options.screenshot.empty())
            AfterFrames([this] { Shoot(m_frame, true); });
        return true;
    }

    int OnExit() override
    {
        // The library's windows are gone; unload it while wx still runs.
        m_library.Unload();
        return wxApp::OnExit();
    }
    int OnRun() override
    {
        const int code = wxApp::OnRun();
        return g_exitCode ? g_exitCode : code;
    }

private:
    // The engineer who started the host from a desktop launcher reads no stderr: the
    // cause and the catalog's address are shown before the host exits.
    bool TellStartupError()
    {
        wxLog::EnableLogging(true);
        Nerova::InstallWxMessageHandler();
        envcat::host::LoadToolkitTranslations();
        wxInitAllImageHandlers();
        if (!g_options.screenshot.empty())
            AnswerWindows();
        // The address stands on a line of its own; the cause follows, wrapped.
        std::string cause = g_startupError;
        const std::string lead = "cannot open the catalog database " + g_openedUri + ": ";
        if (cause.rfind(lead, 0) == 0)
            cause.erase(0, lead.size());
        Nerova::ShowMessage(
            "无法打开围护结构目录数据库，程序将退出。\n\n数据库：" + g_openedUri + "\n原因：" +
                Wrapped(cause, 72) +
                "\n\n请检查数据库服务器是否在运行、网络是否连通，或与目录管理员联系。",
            Nerova::MessageIcon::Stop, Nerova::MessageButtons::Ok, "envcat 演示主机");
        g_exitCode = 1;
        return false;
    }

    // Gives GTK a few frames to draw before `act` runs.
    void AfterFrames(std::function<void()> act)
    {
        auto* timer = new wxTimer;
        timer->Bind(wxEVT_TIMER,
                    [timer, act](wxTimerEvent&)
                    {
                        act();
                        delete timer;
                    });
        timer->StartOnce(700);
    }

    void Shoot(wxWindow* window, bool closeFrame)
    {
        if (!window || !envcat::host::HostFrame::SaveScreenshot(window, g_options.screenshot))
        {
            std::fprintf(stderr, "envcat-host: cannot write %s\n", g_options.screenshot.c_str());
            g_exitCode = 1;
        }
        if (closeFrame)
            m_frame->Close();
    }

    // In a screenshot run: photographs the first modal window on top once it has been
    // drawn (the browser, or a message box that came up before it), then answers every
    // modal window that follows with its default button until none is left.
    void AnswerWindows()
    {
        m_answerTimer.Bind(wxEVT_TIMER,
                           [this](wxTimerEvent&)
                           {
                               wxDialog* dlg = TopModalDialog();
                               if (!dlg || m_bStartDone)
                                   return;
                               if (!m_bShot)
                               {
                                   // The same window on top for a few ticks: GTK has drawn it.
                                   if (dlg != m_onTop)
                                   {
                                       m_onTop = dlg;
                                       m_ticksOnTop = 0;
                                       return;
                                   }
                                   if (++m_ticksOnTop < kTicksBeforeShot)
                                       return;
                                   m_bShot = true;
                                   Shoot(dlg, false);
                               }
                               dlg->EndModal(DefaultAnswer(dlg));
                           });
        m_answerTimer.Start(kScreenshotPollMs);
        // Unanswerable windows: give up, leaving no process behind.
        m_deadline.Bind(wxEVT_TIMER,
                        [](wxTimerEvent&)
                        {
                            std::fprintf(stderr, "envcat-host: a window is still open after %d s\n",
                                         kScreenshotDeadlineMs / 1000);
                            _exit(1);
                        });
        m_deadline.StartOnce(kScreenshotDeadlineMs);
    }

    void OpenAtStart()
    {
        if (!g_options.screenshot.empty())
            AnswerWindows();
        if (g_options.open == "constructions")
            m_frame->OnPickConstruction(envcat::host::FirstConstructionId());
        else
            m_frame->OnPickMaterial();
        m_bStartDone = true;
        m_answerTimer.Stop();
        m_deadline.Stop();
        if (!g_options.screenshot.empty())
        {
            if (!m_bShot)
            {
                std::fprintf(stderr, "envcat-host: no window came up to photograph\n");
                g_exitCode = 1;
            }
            m_frame->Close();
        }
    }

    wxTimer m_answerTimer;
    wxTimer m_deadline;
    bool m_bShot = false;
    bool m_bStartDone = false;
    wxDialog* m_onTop = nullptr;
    int m_ticksOnTop = 0;

    envcat::host::EnvcatLibrary m_library;
    envcat::host::HostFrame* m_frame = nullptr;
};
} // namespace

wxIMPLEMENT_APP_NO_MAIN(HostApp);

int main(int argc, char** argv)
{
    std::vector<std::string> args = Nerova::sys::ProgramArguments(argc, argv);
    std::string error;
    if (!envcat::host::ParseHostOptions(args, g_options, error))
    {
        std::fprintf(stderr, "envcat-host: %s\n", error.c_str());
        return 2;
    }
    if (g_options.help)
    {
        std::fputs(envcat::host::kHostUsage, stdout);
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    }
    // The catalog first: its errors need no display.
    if (!envcat::host::OpenHostCatalog(g_options, g_openedUri, error))
    {
        std::fprintf(stderr, "envcat-host: %s\n", error.c_str());
        const char* x11 = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        if ((x11 && *x11) || (wayland && *wayland))
        {
            std::fflush(stderr);
            g_startupError = error;
            // A display that cannot be opened adds no second line: the one above says
            // what failed.
            wxLog::EnableLogging(false);
            int wxArgc = 1;
            char* wxArgv[] = {argv[0], nullptr};
            wxEntry(wxArgc, wxArgv);
        }
        return 1;
    }
    // wx sees only the program name: the options are ours.
    int wxArgc = 1;
    char* wxArgv[] = {argv[0], nullptr};
    const int code = wxEntry(wxArgc, wxArgv);
    if (g_exitCode)
        return g_exitCode;
    // wx could not start (no display): a failure, not wx's -1.
    return code < 0 ? 1 : code;
}
