// The picture viewer: window size from the picture and the screen, scroll steps and
// limits, closing, F1.

#include "CQvUiBSViewPicDlg.h"
#include "DialogResources.h"
#include "GuiInput.h"
#include "GuiTest.h"
#include "QvUiText.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/scrolbar.h>
#include <wx/settings.h>
#include <wx/stopwatch.h>
#include <wx/uiaction.h>

#include <csignal>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
using envcat::gui::DialogScript;
using envcat::gui::RunModal;
using View = CQvUiBSViewPicDlg;

// A JPEG of w × h with a few stripes, so the screenshot shows something.
CString WriteJpeg(const std::string& name, int w, int h)
{
    wxImage image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.SetRGB(x, y, (x / 20) % 2 ? 200 : 60, (y / 20) % 2 ? 160 : 90, 120);
    const std::string path = testing::TempDir() + name + ".jpg";
    EXPECT_TRUE(image.SaveFile(Nerova::ToWx(path), wxBITMAP_TYPE_JPEG));
    return path;
}

void SendScroll(wxScrollBar* bar, const wxEventType& type, int thumbPos = 0)
{
    wxScrollEvent event(type, bar->GetId(), thumbPos,
                        bar->IsVertical() ? wxVERTICAL : wxHORIZONTAL);
    event.SetEventObject(bar);
    bar->GetEventHandler()->ProcessEvent(event);
}

void ClickOn(wxWindow* window)
{
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    down.SetEventObject(window);
    down.SetPosition(wxPoint(3, 3));
    window->GetEventHandler()->ProcessEvent(down);
}

class ViewPicDlgTest : public testing::Test
{
protected:
    CQVContextResourceOverride m_resources{Nerova::GetDialogsResourceModule()};
};

TEST_F(ViewPicDlgTest, SmallPictureGetsItsSizePlusFrameAndNoScrollBars)
{
    const CString path = WriteJpeg("small", 240, 160);
    View dlg(path);
    DialogScript script;
    View::tagViewMetrics m{};
    wxSize window, picture, natural;
    bool hShown = true, vShown = true, cornerShown = true;
    CString title;
    std::string shot;
    script.ExpectDialog(
        "picture viewer",
        RunModal(
            [&](wxDialog*)
            {
                m = dlg.GetViewMetrics();
                window = dlg.GetSize();
                picture = dlg.GetPictureCtrl()->GetSize();
                natural = dlg.GetPictureCtrl()->GetPicture().GetImageSize();
                hShown = dlg.GetScrollBarCtrl(wxHORIZONTAL)->IsShown();
                vShown = dlg.GetScrollBarCtrl(wxVERTICAL)->IsShown();
                cornerShown = dlg.GetCornerCtrl()->IsShown();
                title = dlg.GetWindowText();
                shot = envcat::gui::SaveScreenshot(&dlg, "CQvUiBSViewPicDlg");
                ClickOn(dlg.GetPictureCtrl()); // a click on the picture closes the viewer
            }));
    EXPECT_EQ(dlg.DoModal(), 2);
    const int b = m.nBorder;
    EXPECT_GT(b, 0);
    EXPECT_EQ(natural, wxSize(240, 160));
    EXPECT_EQ(window, wxSize(240 + 7 * b, 160 + 7 * b + m.nCaption));
    EXPECT_EQ(picture, wxSize(240 + 5 * b, 160 + 5 * b));
    EXPECT_FALSE(hShown);
    EXPECT_FALSE(vShown);
    EXPECT_FALSE(cornerShown);
    EXPECT_EQ(title, CString("围护结构示例图片"));
    EXPECT_FALSE(shot.empty());
}

TEST_F(ViewPicDlgTest, MissingPictureGivesTheEmptyFrame)
{
    View dlg("/nonexistent/none.jpg");
    DialogScript script;
    View::tagViewMetrics m{};
    wxSize window;
    script.ExpectDialog("picture viewer", RunModal(
                                              [&](wxDialog*)
                                              {
                                                  m = dlg.GetViewMetrics();
                                                  window = dlg.GetSize();
                                                  dlg.Close();
                                              }));
    EXPECT_EQ(dlg.DoModal(), 2);
    EXPECT_EQ(window, wxSize(7 * m.nBorder, 7 * m.nBorder + m.nCaption));
}

TEST_F(ViewPicDlgTest, LargerThanScreenPictureFillsTheScreenAndScrolls)
{
    const int sx = wxSystemSettings::GetMetric(wxSYS_SCREEN_X);
    const int sy = wxSystemSettings::GetMetric(wxSYS_SCREEN_Y);
    const CString path = WriteJpeg("large", sx + 600, sy + 300);
    View dlg(path);
    DialogScript script;
    View::tagViewMetrics m{};
    wxSize window;
    int hLimit = 0, vLimit = 0;
    bool hShown = false, vShown = false;
    std::vector<int> hSteps;
    std::vector<int> vSteps;
    wxPoint picAfterScroll;
    bool openAfterF1 = false;
    script.ExpectDialog("picture viewer",
                        RunModal(
                            [&](wxDialog*)
                            {
                                m = dlg.GetViewMetrics();
                                window = dlg.GetSize();
                                hLimit = dlg.GetScrollLimitOf(wxHORIZONTAL);
                                vLimit = dlg.GetScrollLimitOf(wxVERTICAL);
                                wxScrollBar* h = dlg.GetScrollBarCtrl(wxHORIZONTAL);
                                wxScrollBar* v = dlg.GetScrollBarCtrl(wxVERTICAL);
                                hShown = h->IsShown();
                                vShown = v->IsShown();
                                const auto step = [&](wxScrollBar* bar, const wxEventType& type,
                                                      int orient, std::vector<int>& out,
                                                      int thumb = 0)
                                {
                                    SendScroll(bar, type, thumb);
                                    out.push_back(dlg.GetScrollPosOf(orient));
                                };
                                step(h, wxEVT_SCROLL_LINEDOWN, wxHORIZONTAL, hSteps); // L/6
                                step(h, wxEVT_SCROLL_PAGEDOWN, wxHORIZONTAL, hSteps); // L/6 + L/3
                                step(h, wxEVT_SCROLL_LINEUP, wxHORIZONTAL, hSteps);   // L/3
                                step(h, wxEVT_SCROLL_PAGEUP, wxHORIZONTAL, hSteps);   // 0
                                step(h, wxEVT_SCROLL_BOTTOM, wxHORIZONTAL, hSteps);   // L - 1
                                step(h, wxEVT_SCROLL_LINEDOWN, wxHORIZONTAL, hSteps); // stays L - 1
                                step(h, wxEVT_SCROLL_THUMBTRACK, wxHORIZONTAL, hSteps, hLimit); // L
                                step(h, wxEVT_SCROLL_CHANGED, wxHORIZONTAL, hSteps); // unchanged
                                step(h, wxEVT_SCROLL_TOP, wxHORIZONTAL, hSteps);     // 0
                                step(v, wxEVT_SCROLL_PAGEDOWN, wxVERTICAL, vSteps);  // L/3
                                step(v, wxEVT_SCROLL_PAGEDOWN, wxVERTICAL, vSteps);  // 2L/3
                                step(v, wxEVT_SCROLL_PAGEDOWN, wxVERTICAL, vSteps);  // L - 1
                                step(v, wxEVT_SCROLL_THUMBRELEASE, wxVERTICAL, vSteps, 7); // 7
                                step(h, wxEVT_SCROLL_LINEDOWN, wxHORIZONTAL, hSteps);      // L/6
                                picAfterScroll = dlg.GetPictureCtrl()->GetPosition();
                                wxKeyEvent f1(wxEVT_CHAR_HOOK);
                                f1.m_keyCode = WXK_F1;
                                dlg.GetEventHandler()->ProcessEvent(f1);
                                envcat::gui::PumpEvents(3);
                                openAfterF1 = dlg.IsModal();
                                ClickOn(&dlg); // a click on the window itself closes it too
                            }));
    EXPECT_EQ(dlg.DoModal(), 2);
    const int b = m.nBorder;
    EXPECT_EQ(window, wxSize(sx, sy));
    EXPECT_TRUE(hShown);
    EXPECT_TRUE(vShown);
    const int w1 = sx + 600 + 5 * b, h1 = sy + 300 + 5 * b;
    const int hl = w1 - (sx - 2 * b - m.nVScroll);
    const int vl = h1 - (sy - 2 * b - m.nHScroll - m.nCaption);
    EXPECT_EQ(hLimit, hl);
    EXPECT_EQ(vLimit, vl);
    EXPECT_EQ(hSteps, (std::vector<int>{hl / 6, hl / 6 + hl / 3, hl / 3, 0, hl - 1, hl - 1, hl, hl,
                                        0, hl / 6}));
    EXPECT_EQ(vSteps, (std::vector<int>{vl / 3, 2 * (vl / 3), vl - 1, 7}));
    EXPECT_EQ(picAfterScroll, wxPoint(-(hl / 6), -7));
    EXPECT_TRUE(openAfterF1);
}

// With both bars shown, the square between their ends is painted in the face colour
// of the window, not left to show the picture scrolling under it; a click there
// closes the viewer like any other click.
TEST_F(ViewPicDlgTest, CornerBetweenTheScrollBarsIsPainted)
{
    const int sx = wxSystemSettings::GetMetric(wxSYS_SCREEN_X);
    const int sy = wxSystemSettings::GetMetric(wxSYS_SCREEN_Y);
    const CString path = WriteJpeg("corner", sx + 200, sy + 200);
    View dlg(path);
    DialogScript script;
    wxRect corner;
    wxImage shot;
    int result = 0;
    script.ExpectDialog("picture viewer",
                        RunModal(
                            [&](wxDialog*)
                            {
                                const wxRect h = dlg.GetScrollBarCtrl(wxHORIZONTAL)->GetRect();
                                const wxRect v = dlg.GetScrollBarCtrl(wxVERTICAL)->GetRect();
                                corner = wxRect(wxPoint(v.x, h.y), wxSize(v.width, h.height));
                                // Scrolled, so the picture under the corner is not at its origin
                                // either.
                                SendScroll(dlg.GetScrollBarCtrl(wxHORIZONTAL),
                                           wxEVT_SCROLL_PAGEDOWN);
                                SendScroll(dlg.GetScrollBarCtrl(wxVERTICAL), wxEVT_SCROLL_PAGEDOWN);
                                const std::string file =
                                    envcat::gui::SaveScreenshot(&dlg, "CQvUiBSViewPicDlg-scrolled");
                                shot.LoadFile(Nerova::ToWx(file), wxBITMAP_TYPE_PNG);
                                // Through the X server, as a user clicks.
                                envcat::gui::ClickWindow(&dlg, corner.GetTopLeft() + wxPoint(2, 2));
                                envcat::gui::ProcessInput();
                                if (dlg.IsModal())
                                    dlg.Close();
                            }));
    result = dlg.DoModal();
    ASSERT_TRUE(shot.IsOk());
    ASSERT_GT(corner.width, 0);
    ASSERT_GT(corner.height, 0);
    // The client area starts at the window's origin here (no frame without a window
    // manager); the screenshot is of the whole window.
    const wxPoint origin = dlg.GetClientAreaOrigin();
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    int wrong = 0;
    for (int y = corner.y; y < corner.GetBottom() + 1; ++y)
        for (int x = corner.x; x < corner.GetRight() + 1; ++x)
        {
            const int px = x + origin.x, py = y + origin.y;
            if (shot.GetRed(px, py) != face.Red() || shot.GetGreen(px, py) != face.Green() ||
                shot.GetBlue(px, py) != face.Blue())
                ++wrong;
        }
    EXPECT_EQ(wrong, 0) << "of " << corner.width * corner.height << " corner pixels at " << corner.x
                        << "," << corner.y;
    EXPECT_EQ(result, 2) << "the click on the corner closed the viewer";
}

// Pressed through the X server: Esc closes the viewer as a click does.
TEST_F(ViewPicDlgTest, EscClosesTheViewer)
{
    const CString path = WriteJpeg("esc", 200, 120);
    View dlg(path);
    DialogScript script;
    bool openBeforeEsc = false, closedByEsc = false;
    script.ExpectDialog("picture viewer",
                        RunModal(
                            [&](wxDialog*)
                            {
                                // The keyboard focus follows the pointer.
                                envcat::gui::MovePointer(dlg.ClientToScreen(wxPoint(20, 20)));
                                openBeforeEsc = dlg.IsModal();
                                envcat::gui::PressKey(WXK_ESCAPE);
                                closedByEsc = !dlg.IsModal();
                                if (dlg.IsModal())
                                    dlg.Close();
                            }));
    EXPECT_EQ(dlg.DoModal(), 2);
    EXPECT_TRUE(openBeforeEsc);
    EXPECT_TRUE(closedByEsc);
}

// The keys and the wheel scroll the picture by the bars' steps, and the window keeps
// its size.
TEST_F(ViewPicDlgTest, KeysAndWheelScrollThePicture)
{
    const int sx = wxSystemSettings::GetMetric(wxSYS_SCREEN_X);
    const int sy = wxSystemSettings::GetMetric(wxSYS_SCREEN_Y);
    View dlg(WriteJpeg("keys", sx + 600, sy + 300));
    DialogScript script;
    std::vector<wxPoint> seen;
    wxSize before, after;
    int hl = 0, vl = 0;
    script.ExpectDialog(
        "picture viewer",
        RunModal(
            [&](wxDialog*)
            {
                hl = dlg.GetScrollLimitOf(wxHORIZONTAL);
                vl = dlg.GetScrollLimitOf(wxVERTICAL);
                before = dlg.GetSize();
                // The keyboard focus follows the pointer.
                envcat::gui::MovePointer(dlg.ClientToScreen(wxPoint(40, 40)));
                const auto pos = [&] {
                    return wxPoint(dlg.GetScrollPosOf(wxHORIZONTAL),
                                   dlg.GetScrollPosOf(wxVERTICAL));
                };
                for (int key : {WXK_DOWN, WXK_PAGEDOWN, WXK_END, WXK_UP, WXK_HOME, WXK_RIGHT,
                                WXK_RIGHT, WXK_LEFT, WXK_PAGEUP})
                {
                    envcat::gui::PressKey(key);
                    seen.push_back(pos());
                }
                // The wheel over the picture: down, then up, then with Shift (sideways).
                for (const auto& [rotation, shift] :
                     {std::pair{-120, false}, std::pair{120, false}, std::pair{-120, true}})
                {
                    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
                    wheel.SetEventObject(dlg.GetPictureCtrl());
                    wheel.m_wheelRotation = rotation;
                    wheel.m_wheelDelta = 120;
                    wheel.m_linesPerAction = 3;
                    wheel.SetShiftDown(shift);
                    dlg.GetPictureCtrl()->GetEventHandler()->ProcessEvent(wheel);
                    seen.push_back(pos());
                }
                EXPECT_EQ(dlg.GetPictureCtrl()->GetPosition(), -pos());
                EXPECT_EQ(dlg.GetScrollBarCtrl(wxVERTICAL)->GetThumbPosition(), pos().y);
                after = dlg.GetSize();
                envcat::gui::PressKey(WXK_ESCAPE);
                if (dlg.IsModal())
                    dlg.Close();
            }));
    EXPECT_EQ(dlg.DoModal(), 2);
    const int h6 = hl / 6, v6 = vl / 6, v3 = vl / 3;
    EXPECT_EQ(seen, (std::vector<wxPoint>{
                        {0, v6},
                        {0, v6 + v3},
                        {0, vl - 1},
                        {0, vl - 1 - v6},
                        {0, 0},
                        {h6, 0},
                        {2 * h6, 0},
                        {h6, 0},
                        {h6, 0}, // Page Up at the top stays there
                        {h6, v6},
                        {h6, 0},
                        {2 * h6, 0},
                    }));
    EXPECT_EQ(after, before);
}

// A real window manager (openbox, from the set-up's packages) on the test's display,
// for as long as the object lives: windows get a caption bar and a frame, as on a
// user's desktop. Stopped at the end, so the other tests keep their bare display.
class WindowManager
{
public:
    WindowManager()
    {
        m_pid = fork();
        if (m_pid == 0)
        {
            const int devnull = open("/dev/null", O_WRONLY);
            if (devnull >= 0)
            {
                dup2(devnull, STDOUT_FILENO);
                dup2(devnull, STDERR_FILENO);
            }
            execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
            _exit(127);
        }
        // Running once GDK sees its check window on the root.
        envcat::gui::WaitUntil(IsRunning);
    }
    ~WindowManager()
    {
        if (m_pid > 0)
        {
            kill(m_pid, SIGTERM);
            int status = 0;
            waitpid(m_pid, &status, 0);
        }
        envcat::gui::ProcessInput();
    }
    static bool IsRunning()
    {
        using GetScreen = void* (*)();
        using GetName = const char* (*)(void*);
        auto screen = reinterpret_cast<GetScreen>(dlsym(RTLD_DEFAULT, "gdk_screen_get_default"));
        auto name = reinterpret_cast<GetName>(
            dlsym(RTLD_DEFAULT, "gdk_x11_screen_get_window_manager_name"));
        return screen && name && std::string(name(screen())) != "unknown";
    }

private:
    pid_t m_pid = -1;
};

// The size of the area the window manager gave the window for its contents: the
// X window inside the frame, as GDK reads it from the server.
wxSize RealClientSize(wxWindow* window)
{
    using GetWindow = void* (*)(void*);
    using GetInt = int (*)(void*);
    auto gdkWindowOf = reinterpret_cast<GetWindow>(dlsym(RTLD_DEFAULT, "gtk_widget_get_window"));
    auto width = reinterpret_cast<GetInt>(dlsym(RTLD_DEFAULT, "gdk_window_get_width"));
    auto height = reinterpret_cast<GetInt>(dlsym(RTLD_DEFAULT, "gdk_window_get_height"));
    void* gdkWindow = gdkWindowOf ? gdkWindowOf(window->GetHandle()) : nullptr;
    if (!gdkWindow || !width || !height)
        return wxSize();
    return wxSize(width(gdkWindow), height(gdkWindow));
}

// A picture with a red line on each edge, so a screenshot shows whether every edge
// is in view.
CString WriteFramedJpeg(const std::string& name, int w, int h)
{
    wxImage image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const bool edge = x < 3 || y < 3 || x >= w - 3 || y >= h - 3;
            if (edge)
                image.SetRGB(x, y, 230, 0, 0);
            else
                image.SetRGB(x, y, (x / 20) % 2 ? 200 : 60, (y / 20) % 2 ? 160 : 90, 120);
        }
    const std::string path = testing::TempDir() + name + ".jpg";
    EXPECT_TRUE(image.SaveFile(Nerova::ToWx(path), wxBITMAP_TYPE_JPEG));
    return path;
}

// Under a window manager the frame takes its caption and borders from what the
// toolkit asked for; the viewer must still show the whole picture: its client area
// holds it, or the bars scroll far enough that its far edges come into view.
TEST_F(ViewPicDlgTest, UnderAWindowManagerTheWholePictureCanBeSeen)
{
    WindowManager wm;
    ASSERT_TRUE(WindowManager::IsRunning()) << "openbox did not start (package openbox)";
    const int sx = wxSystemSettings::GetMetric(wxSYS_SCREEN_X);
    const int sy = wxSystemSettings::GetMetric(wxSYS_SCREEN_Y);
    struct Case
    {
        const char* name;
        wxSize picture;
        bool scrolls;
    };
    const Case cases[] = {
        {"CQvUiBSViewPicDlg-wm-small", wxSize(400, 300), false},
        {"CQvUiBSViewPicDlg-wm-tall", wxSize(300, sy + 200), true},
        {"CQvUiBSViewPicDlg-wm-large", wxSize(sx + 300, sy + 200), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        View dlg(WriteFramedJpeg(c.name, c.picture.x, c.picture.y));
        DialogScript script;
        wxSize client, framed;
        wxRect pictureAtEnd, hBar, vBar;
        bool hShown = false, vShown = false;
        std::string shot;
        script.ExpectDialog(
            "picture viewer",
            RunModal(
                [&](wxDialog*)
                {
                    // Until the manager has framed the window and the viewer has fitted
                    // itself to what it got. The manager is another program and says
                    // nothing when it is done: the window has its frame, the client
                    // size the viewer asked for last, and no new size for 200 ms.
                    wxStopWatch sinceSize;
                    const auto onSize = [&sinceSize](wxSizeEvent& e)
                    {
                        sinceSize.Start();
                        e.Skip();
                    };
                    dlg.Bind(wxEVT_SIZE, onSize);
                    EXPECT_TRUE(envcat::gui::WaitUntil(
                        [&]
                        {
                            return dlg.GetSize() != dlg.GetClientSize() &&
                                   RealClientSize(&dlg) == dlg.GetClientSize() &&
                                   sinceSize.Time() >= 200;
                        }))
                        << "framed " << dlg.GetSize().x << "x" << dlg.GetSize().y;
                    dlg.Unbind(wxEVT_SIZE, onSize);
                    framed = dlg.GetSize() - dlg.GetClientSize();
                    client = RealClientSize(&dlg);
                    wxScrollBar* h = dlg.GetScrollBarCtrl(wxHORIZONTAL);
                    wxScrollBar* v = dlg.GetScrollBarCtrl(wxVERTICAL);
                    hShown = h->IsShown();
                    vShown = v->IsShown();
                    // Dragged to the end: the largest position the bars allow.
                    if (hShown)
                        SendScroll(h, wxEVT_SCROLL_THUMBTRACK, dlg.GetScrollLimitOf(wxHORIZONTAL));
                    if (vShown)
                        SendScroll(v, wxEVT_SCROLL_THUMBTRACK, dlg.GetScrollLimitOf(wxVERTICAL));
                    envcat::gui::ProcessInput();
                    pictureAtEnd = wxRect(dlg.GetPictureCtrl()->GetPosition(), c.picture);
                    hBar = hShown ? h->GetRect() : wxRect();
                    vBar = vShown ? v->GetRect() : wxRect();
                    shot = envcat::gui::SaveScreenshot(&dlg, c.name);
                    dlg.Close();
                }));
        EXPECT_EQ(dlg.DoModal(), 2);
        ASSERT_GT(framed.y, 0) << "the window got no caption from the window manager";
        // What is in view: the client area less the bars shown in it.
        const int visibleRight = vShown ? vBar.x : client.x;
        const int visibleBottom = hShown ? hBar.y : client.y;
        EXPECT_LE(pictureAtEnd.GetRight() + 1, visibleRight)
            << "right edge hidden; client " << client.x << "x" << client.y;
        EXPECT_LE(pictureAtEnd.GetBottom() + 1, visibleBottom)
            << "bottom edge hidden; client " << client.x << "x" << client.y;
        if (hShown)
        {
            EXPECT_LE(hBar.GetBottom() + 1, client.y) << "the bar itself is cut off";
        }
        if (vShown)
        {
            EXPECT_LE(vBar.GetRight() + 1, client.x) << "the bar itself is cut off";
        }
        EXPECT_EQ(hShown || vShown, c.scrolls);
        if (!c.scrolls)
        {
            EXPECT_EQ(pictureAtEnd.GetPosition(), wxPoint(0, 0));
        }
        EXPECT_FALSE(shot.empty());
    }
}

TEST(ViewPicScrollRule, StepsStopAtOneBelowTheLimit)
{
    struct Case
    {
        View::ScrollCode code;
        int pos, limit, thumb, expected;
    };
    const Case cases[] = {
        {View::SB_LINEUP, 5, 60, 0, 0},       {View::SB_LINEUP, 25, 60, 0, 15},
        {View::SB_LINEDOWN, 55, 60, 0, 59},   {View::SB_PAGEUP, 19, 60, 0, 0},
        {View::SB_PAGEDOWN, 30, 60, 0, 50},   {View::SB_PAGEDOWN, 45, 60, 0, 59},
        {View::SB_THUMBTRACK, 3, 60, 60, 60}, {View::SB_THUMBPOSITION, 3, 60, 12, 12},
        {View::SB_TOP, 40, 60, 0, 0},         {View::SB_BOTTOM, 0, 60, 0, 59},
        {View::SB_ENDSCROLL, 33, 60, 0, 33},  {View::SB_LINEDOWN, 0, 5, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(View::NextScrollPos(c.code, c.pos, c.limit, c.thumb), c.expected)
            << "code " << c.code << " from " << c.pos << " limit " << c.limit;
}
} // namespace
