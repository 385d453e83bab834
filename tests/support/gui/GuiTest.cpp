#include "GuiTest.h"

#include "GuiInput.h"

#include "QvUiText.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/statbmp.h>
#include <wx/timer.h>
#include <wx/utils.h>

#ifndef ENVCAT_SCREENSHOT_DIR
#define ENVCAT_SCREENSHOT_DIR "screenshots"
#endif

namespace envcat::gui
{
namespace
{
DialogScript*& CurrentScript()
{
    static DialogScript* current = nullptr;
    return current;
}

const char* IconName(Nerova::MessageIcon icon)
{
    switch (icon)
    {
    case Nerova::MessageIcon::Exclamation:
        return "exclamation";
    case Nerova::MessageIcon::Stop:
        return "stop";
    case Nerova::MessageIcon::Information:
        return "information";
    case Nerova::MessageIcon::Question:
        return "question";
    case Nerova::MessageIcon::Plain:
        return "none";
    }
    return "?";
}

const char* IconNameOfStyle(long style)
{
    if (style & wxICON_EXCLAMATION)
        return "exclamation";
    if (style & wxICON_ERROR)
        return "stop";
    if (style & wxICON_INFORMATION)
        return "information";
    if (style & wxICON_QUESTION)
        return "question";
    return "none";
}
// The icon the box draws: a shown static bitmap of at least 32x32 pixels.
bool DrawsIcon(wxWindow* root)
{
    for (wxWindow* child : root->GetChildren())
    {
        if (auto* picture = dynamic_cast<wxStaticBitmap*>(child))
        {
            const wxBitmap bitmap = picture->GetBitmap();
            if (picture->IsShown() && bitmap.IsOk() && bitmap.GetWidth() >= 32 &&
                bitmap.GetHeight() >= 32)
                return true;
        }
        if (DrawsIcon(child))
            return true;
    }
    return false;
}
} // namespace

DialogScript::DialogScript() : m_previous(CurrentScript())
{
    CurrentScript() = this;
}

DialogScript::~DialogScript()
{
    for (const Expectation& e : m_expected)
    {
        if (e.message)
            ADD_FAILURE() << "expected message box did not appear: \"" << e.text << "\"";
        else
            ADD_FAILURE() << "expected dialog did not appear: " << e.what;
    }
    CurrentScript() = m_previous;
}

DialogScript* DialogScript::Current()
{
    return CurrentScript();
}

void DialogScript::ExpectMessage(const CString& text, Nerova::MessageIcon icon,
                                 Nerova::MessageButtons buttons, int answer)
{
    m_expected.push_back({true, text, icon, buttons, answer, {}, {}});
}

void DialogScript::ExpectDialog(const std::string& what, DialogHandler handler)
{
    m_expected.push_back({false, {}, {}, {}, 0, what, std::move(handler)});
}

int DialogScript::OnModal(wxDialog* dialog)
{
    auto* box = dynamic_cast<wxMessageDialogBase*>(dialog);
    const CString text = box ? Nerova::FromWx(box->GetMessage()) : CString();
    if (box)
        m_seen.push_back(text);
    if (m_expected.empty())
    {
        if (box)
            ADD_FAILURE() << "unexpected message box: \"" << text << "\"";
        else
            ADD_FAILURE() << "unexpected dialog: \"" << Nerova::FromWx(dialog->GetTitle()) << "\"";
        return wxID_CANCEL;
    }
    Expectation e = std::move(m_expected.front());
    m_expected.pop_front();
    if (!e.message)
    {
        if (box)
        {
            ADD_FAILURE() << "expected dialog " << e.what << ", got message box \"" << text << "\"";
            return wxID_CANCEL;
        }
        return e.handler(dialog);
    }
    if (!box)
    {
        ADD_FAILURE() << "expected message box \"" << e.text << "\", got dialog \""
                      << Nerova::FromWx(dialog->GetTitle()) << "\"";
        return wxID_CANCEL;
    }
    EXPECT_EQ(e.text, text) << "message box text";
    const long style = box->GetMessageDialogStyle();
    EXPECT_STREQ(IconName(e.icon), IconNameOfStyle(style)) << "icon of \"" << text << "\"";
    // Every kind but the plain one must be seen, not only named in the style.
    EXPECT_EQ(DrawsIcon(dialog), e.icon != Nerova::MessageIcon::Plain)
        << "drawn icon of \"" << text << "\"";
    EXPECT_EQ(Nerova::FromWx(box->GetOKLabel()), CString("确定"))
        << "OK label of \"" << text << "\"";
    if (e.buttons == Nerova::MessageButtons::OkCancel)
    {
        EXPECT_TRUE((style & wxCANCEL) && (style & wxCANCEL_DEFAULT))
            << "OK/Cancel with Cancel as default for \"" << text << "\"";
        EXPECT_EQ(Nerova::FromWx(box->GetCancelLabel()), CString("取消"));
    }
    else
    {
        EXPECT_FALSE(style & wxCANCEL) << "only OK for \"" << text << "\"";
    }
    return e.answer == Nerova::IDOK ? wxID_OK : wxID_CANCEL;
}

namespace
{
std::vector<std::pair<wxDialog*, wxTimer*>>& Watchdogs()
{
    static std::vector<std::pair<wxDialog*, wxTimer*>> watchdogs;
    return watchdogs;
}
} // namespace

DialogScript::DialogHandler RunModal(std::function<void(wxDialog*)> act)
{
    return [act = std::move(act)](wxDialog* dialog)
    {
        auto* watchdog = new wxTimer;
        watchdog->Bind(wxEVT_TIMER,
                       [dialog](wxTimerEvent&)
                       {
                           ADD_FAILURE() << "dialog \"" << Nerova::FromWx(dialog->GetTitle())
                                         << "\" still open after 20 s";
                           if (dialog->IsModal())
                               dialog->EndModal(wxID_CANCEL);
                       });
        watchdog->StartOnce(20000);
        Watchdogs().emplace_back(dialog, watchdog);
        dialog->CallAfter([dialog, act] { act(dialog); });
        return wxID_NONE;
    };
}

void OnModalExit(wxDialog* dialog)
{
    auto& watchdogs = Watchdogs();
    for (auto it = watchdogs.begin(); it != watchdogs.end(); ++it)
    {
        if (it->first == dialog)
        {
            it->second->Stop();
            delete it->second;
            watchdogs.erase(it);
            return;
        }
    }
}

void PumpEvents(int rounds)
{
    for (int i = 0; i < rounds; ++i)
    {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->Yield(true);
    }
}

bool WaitUntilDrawn(wxWindow* window)
{
    bool painted = false;
    const auto onPaint = [&painted](wxPaintEvent& e)
    {
        painted = true;
        e.Skip();
    };
    window->Bind(wxEVT_PAINT, onPaint);
    window->Refresh();
    const bool drawn = WaitUntil([&painted] { return painted; });
    window->Unbind(wxEVT_PAINT, onPaint);
    // The rest of the frame the window was painted in: its children.
    ProcessInput();
    if (!drawn)
        ADD_FAILURE() << "window " << window->GetName().utf8_str().data() << " was not drawn";
    return drawn;
}

std::string ScreenshotDir()
{
    return ENVCAT_SCREENSHOT_DIR;
}

std::string SaveScreenshot(wxWindow* window, const std::string& name)
{
    if (!window || !window->IsShownOnScreen())
    {
        ADD_FAILURE() << "screenshot " << name << ": the window is not shown";
        return {};
    }
    window->Raise();
    if (!WaitUntilDrawn(window))
        return {};
    const wxRect rect = window->GetScreenRect();
    wxBitmap shot(rect.width, rect.height, 24);
    {
        // From the window itself, not the screen: on GTK 3 a second read of the root
        // window gives the pixels of the first again (the capture is cached).
        wxMemoryDC mem(shot);
        wxWindowDC source(window);
        mem.Blit(0, 0, rect.width, rect.height, &source, 0, 0);
    }
    wxFileName::Mkdir(ScreenshotDir(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    const std::string path = ScreenshotDir() + "/" + name + ".png";
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    if (!shot.ConvertToImage().SaveFile(Nerova::ToWx(path), wxBITMAP_TYPE_PNG))
    {
        ADD_FAILURE() << "screenshot " << name << " could not be written to " << path;
        return {};
    }
    return path;
}
} // namespace envcat::gui
