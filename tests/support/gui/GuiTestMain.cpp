// The shared main of the GUI test binaries. `--gtest_list_tests` is answered without
// touching wx or a display. Otherwise the tests run on a private Xvfb started here,
// unless ENVCAT_GUI_DISPLAY names a display to use; a display that cannot be had fails
// the run (never a skip).

#include "GuiInput.h"
#include "GuiTest.h"
#include "QvUiServices.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/modalhook.h>

#include <cstdio>
#include <cstdlib>

namespace
{
class FailingLog : public wxLog
{
protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo&) override
    {
        // What wx would show in a log window fails the test.
        if (level <= wxLOG_Warning)
            ADD_FAILURE() << "wx log: " << msg.utf8_str().data();
    }
};

void AssertToFailure(const wxString& file, int line, const wxString& func, const wxString& cond,
                     const wxString& msg)
{
    ADD_FAILURE_AT(file.utf8_str().data(), line)
        << "wx assert in " << func.utf8_str().data() << ": " << cond.utf8_str().data() << " "
        << msg.utf8_str().data();
}

class ModalInterceptor : public wxModalDialogHook
{
protected:
    int Enter(wxDialog* dialog) override
    {
        envcat::gui::DialogScript* script = envcat::gui::DialogScript::Current();
        if (!script)
        {
            ADD_FAILURE() << "modal dialog \"" << dialog->GetTitle().utf8_str().data()
                          << "\" outside a DialogScript";
            return wxID_CANCEL;
        }
        return script->OnModal(dialog);
    }
    void Exit(wxDialog* dialog) override { envcat::gui::OnModalExit(dialog); }
};

// Each test's input simulator is closed when the test ends.
class InputPerTest : public testing::EmptyTestEventListener
{
    void OnTestEnd(const testing::TestInfo&) override { envcat::gui::EndTestInput(); }
};
} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();

    envcat::gui::XvfbServer xvfb;
    if (const char* display = std::getenv("ENVCAT_GUI_DISPLAY"); display && *display)
    {
        setenv("DISPLAY", display, 1);
    }
    else
    {
        if (!xvfb.Start())
        {
            std::fprintf(stderr, "GUI tests need a display: %s\n", xvfb.error().c_str());
            return 1;
        }
        setenv("DISPLAY", xvfb.display().c_str(), 1);
    }
    setenv("GDK_BACKEND", "x11", 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    unsetenv("WAYLAND_DISPLAY");

    wxApp::SetInstance(new wxApp);
    int wxArgc = 1;
    char* wxArgv[] = {argv[0], nullptr};
    if (!wxEntryStart(wxArgc, wxArgv))
    {
        std::fprintf(stderr, "wx could not start on display %s\n", std::getenv("DISPLAY"));
        return 1;
    }
    wxInitAllImageHandlers();
    wxSetAssertHandler(AssertToFailure);
    delete wxLog::SetActiveTarget(new FailingLog);
    ModalInterceptor interceptor;
    interceptor.Register();
    Nerova::InstallWxMessageHandler();
    testing::UnitTest::GetInstance()->listeners().Append(new InputPerTest);

    const int rc = RUN_ALL_TESTS();

    interceptor.Unregister();
    wxEntryCleanup();
    xvfb.Stop();
    return rc;
}
