// envcat-host: opens the catalog database of the settings (or --db URI, settings from
// --config FILE) and shows the main window. --screenshot FILE writes a PNG of the
// main window once it is shown, and exits.

#include "HostFrame.h"
#include "HostOptions.h"
#include "QvUiServices.h"

#include <wx/app.h>
#include <wx/image.h>
#include <wx/timer.h>

#include <cstdio>

namespace
{
class HostApp : public wxApp
{
public:
    bool OnInit() override
    {
        std::vector<std::string> args;
        for (int i = 1; i < argc; ++i)
            args.emplace_back(argv[i].utf8_str().data());
        envcat::host::HostOptions options;
        std::string error;
        CString openedUri;
        const bool bArgsOk = envcat::host::ParseHostOptions(args, options, error);
        if (!bArgsOk || !envcat::host::OpenHostCatalog(options, error, &openedUri))
        {
            std::fprintf(stderr, "envcat-host: %s\n", error.c_str());
            // 2 for bad arguments, 1 for a catalog that cannot be opened. A false OnInit
            // would make wx exit with 255, so the main loop starts and ends at once.
            m_exitCode = bArgsOk ? 1 : 2;
            CallAfter([this] { ExitMainLoop(); });
            return true;
        }
        wxInitAllImageHandlers();
        Nerova::InstallWxMessageHandler();
        auto* frame = new envcat::host::HostFrame(openedUri);
        frame->Show();
        if (!options.screenshot.empty())
        {
            // Give GTK a few frames to draw the window before it is captured.
            auto* timer = new wxTimer;
            timer->Bind(wxEVT_TIMER,
                        [this, frame, timer, path = options.screenshot](wxTimerEvent&)
                        {
                            if (!frame->SaveScreenshot(path))
                            {
                                std::fprintf(stderr, "envcat-host: cannot write %s\n",
                                             path.c_str());
                                m_exitCode = 1;
                            }
                            delete timer;
                            frame->Close();
                        });
            timer->StartOnce(500);
        }
        return true;
    }

    int OnExit() override { return m_exitCode; }
    int OnRun() override
    {
        const int code = wxApp::OnRun();
        return m_exitCode ? m_exitCode : code;
    }

    int m_exitCode = 0;
};
} // namespace

wxIMPLEMENT_APP(HostApp);
