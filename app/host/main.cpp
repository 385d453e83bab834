// envcat-host: loads libenvcat.so (from its own folder, or the lib folder of the
// install), opens the catalog database of the settings (or --db URI, settings from
// --config FILE) and shows the main window, whose menu calls the library's entry
// functions. --open constructions|materials opens that browser at start (the
// construction picker on the first construction of the catalog). --screenshot FILE
// writes a PNG — of the browser when one is opened at start, else of the main window —
// and exits.

#include "EnvcatLibrary.h"
#include "HostFrame.h"
#include "HostOptions.h"
#include "QvUiServices.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/timer.h>

#include <cstdio>

namespace
{
envcat::host::HostOptions g_options;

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

class HostApp : public wxApp
{
public:
    bool OnInit() override
    {
        std::string error, uri;
        if (!m_library.LoadFromProgramDir(error) ||
            !envcat::host::OpenHostCatalog(g_options, uri, error))
        {
            std::fprintf(stderr, "envcat-host: %s\n", error.c_str());
            m_exitCode = 1;
            return false;
        }
        wxInitAllImageHandlers();
        Nerova::InstallWxMessageHandler();
        m_frame = new envcat::host::HostFrame(m_library, uri);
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
        return m_exitCode ? m_exitCode : code;
    }

    int m_exitCode = 0;

private:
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
            m_exitCode = 1;
        }
        if (closeFrame)
            m_frame->Close();
    }

    void OpenAtStart()
    {
        if (!g_options.screenshot.empty())
        {
            // Photograph the browser once it is drawn, then cancel it.
            AfterFrames(
                [this]
                {
                    wxDialog* dlg = TopModalDialog();
                    Shoot(dlg, false);
                    if (dlg)
                        dlg->Close();
                });
        }
        if (g_options.open == "constructions")
            m_frame->OnPickConstruction(envcat::host::FirstConstructionId());
        else
            m_frame->OnPickMaterial();
        if (!g_options.screenshot.empty())
            m_frame->Close();
    }

    envcat::host::EnvcatLibrary m_library;
    envcat::host::HostFrame* m_frame = nullptr;
};
} // namespace

wxIMPLEMENT_APP_NO_MAIN(HostApp);

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    if (!envcat::host::ParseHostOptions(args, g_options, error))
    {
        std::fprintf(stderr, "envcat-host: %s\n", error.c_str());
        return 2;
    }
    // wx sees only the program name: the options are ours.
    int wxArgc = 1;
    char* wxArgv[] = {argv[0], nullptr};
    const int code = wxEntry(wxArgc, wxArgv);
    return code;
}
