#include "GuiInput.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/evtloop.h>
#include <wx/grid.h>
#include <wx/propgrid/propgrid.h>
#include <wx/stopwatch.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <memory>

namespace envcat::gui
{
namespace
{
// The test's simulator. It holds a connection to the X server of its own, closed at the
// end of the test (EndTestInput), before the test's Xvfb goes away. Making one costs a
// fixed pause, which is why it is made once per test and not per action.
std::unique_ptr<wxUIActionSimulator>& SimulatorSlot()
{
    static std::unique_ptr<wxUIActionSimulator> sim;
    return sim;
}

// How long a move waits for a window of ours to be told of it.
constexpr int kUnseenMoveMs = 100;

// Where the last pointer event wx dispatched (a motion, an enter or a leave) was, in
// screen coordinates. GTK hands motion on with its next frame, not when it reads it,
// so a move is done once wx has dispatched an event at the new point.
class PointerEvents : public wxEventFilter
{
public:
    int FilterEvent(wxEvent& event) override
    {
        const wxEventType type = event.GetEventType();
        if (type == wxEVT_MOTION || type == wxEVT_ENTER_WINDOW || type == wxEVT_LEAVE_WINDOW)
        {
            if (auto* window = wxDynamicCast(event.GetEventObject(), wxWindow))
                last = window->ClientToScreen(static_cast<wxMouseEvent&>(event).GetPosition());
        }
        return Event_Skip;
    }
    wxPoint last = wxDefaultPosition;
};

std::unique_ptr<PointerEvents>& PointerEventsSlot()
{
    static std::unique_ptr<PointerEvents> filter;
    return filter;
}
} // namespace

wxUIActionSimulator& Simulator()
{
    std::unique_ptr<wxUIActionSimulator>& sim = SimulatorSlot();
    if (!sim)
    {
        sim = std::make_unique<wxUIActionSimulator>();
        PointerEventsSlot() = std::make_unique<PointerEvents>();
        wxEvtHandler::AddFilter(PointerEventsSlot().get());
    }
    // What the toolkit asked of the server so far (a grab released, a window mapped)
    // and what came back reach the server and wx before the new input does.
    ProcessInput();
    return *sim;
}

namespace
{
// Whether GTK has an event ready or wx an event queued. Without a running loop (a test
// that shows a window without a modal loop) a loop object made for the question answers.
bool EventsPending()
{
    if (wxTheApp->HasPendingEvents())
        return true;
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
        return loop->Pending();
    wxGUIEventLoop probe;
    return probe.Pending();
}

wxPoint ScreenPoint(wxWindow* window, const wxPoint& client)
{
    const wxPoint at = client == wxDefaultPosition
                           ? wxPoint(window->GetClientSize().x / 2, window->GetClientSize().y / 2)
                           : client;
    return window->ClientToScreen(at);
}

bool Ready(wxWindow* window)
{
    if (!window)
    {
        ADD_FAILURE() << "real input into no window";
        return false;
    }
    if (!window->IsShownOnScreen())
    {
        ADD_FAILURE() << "real input into a window that is not shown: "
                      << window->GetName().utf8_str().data();
        return false;
    }
    return true;
}

enum class Press
{
    Left,
    Right,
    Double
};

// Moves the pointer to a screen point, presses there and waits for the events.
void PressAt(const wxPoint& screen, Press press)
{
    MovePointer(screen);
    if (press == Press::Double)
        Simulator().MouseDblClick(wxMOUSE_BTN_LEFT);
    else
        Simulator().MouseClick(press == Press::Right ? wxMOUSE_BTN_RIGHT : wxMOUSE_BTN_LEFT);
    ProcessInput();
}

// The centre of a grid cell in screen coordinates (the cell is scrolled into view).
wxPoint GridCellPoint(wxGrid* grid, int row, int col)
{
    grid->MakeCellVisible(row, col);
    ProcessInput();
    const wxRect cell = grid->CellToRect(row, col);
    const wxPoint centre =
        grid->CalcScrolledPosition(wxPoint(cell.x + cell.width / 2, cell.y + cell.height / 2));
    return grid->GetGridWindow()->ClientToScreen(centre);
}
} // namespace

void ProcessInput()
{
    // Asking the server where the pointer is makes a round trip on the toolkit's own
    // connection: when the answer is back, every event the server made of the input
    // sent before waits in the toolkit's queue. Then everything queued is dispatched,
    // and what the handlers queued in turn, until nothing is left (bounded, in case a
    // handler keeps asking for more).
    wxGetMousePosition();
    wxStopWatch watch;
    do
    {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->Yield(true);
    } while (EventsPending() && watch.Time() < kInputDeadlineMs);
}

bool WaitUntil(const std::function<bool()>& condition, int deadlineMs)
{
    wxStopWatch watch;
    while (!condition())
    {
        if (watch.Time() >= deadlineMs)
            return condition();
        ProcessInput();
        if (!EventsPending() && !condition())
            wxMilliSleep(5); // what is awaited comes from a timer, a thread or the server
    }
    return true;
}

void EndTestInput()
{
    if (PointerEventsSlot())
        wxEvtHandler::RemoveFilter(PointerEventsSlot().get());
    PointerEventsSlot().reset();
    SimulatorSlot().reset();
}

void MovePointer(const wxPoint& screen)
{
    wxUIActionSimulator& sim = Simulator();
    if (wxGetMousePosition() == screen)
        return;
    PointerEventsSlot()->last = wxDefaultPosition;
    sim.MouseMove(screen);
    EXPECT_TRUE(WaitUntil([&] { return wxGetMousePosition() == screen; }))
        << "the pointer did not reach " << screen.x << "," << screen.y;
    // The window under the new point sees an enter or a motion there. Not every point
    // has a window of ours that is told (a native part of a control, a modal grab
    // elsewhere): that wait is short and not a failure.
    WaitUntil([&] { return PointerEventsSlot()->last == screen; }, kUnseenMoveMs);
}

void PressMouseButton()
{
    Simulator().MouseDown();
    ProcessInput();
}

void ReleaseMouseButton()
{
    Simulator().MouseUp();
    ProcessInput();
}

void ClickWindow(wxWindow* window, const wxPoint& client)
{
    if (Ready(window))
        PressAt(ScreenPoint(window, client), Press::Left);
}

void RightClickWindow(wxWindow* window, const wxPoint& client)
{
    if (Ready(window))
        PressAt(ScreenPoint(window, client), Press::Right);
}

void DoubleClickWindow(wxWindow* window, const wxPoint& client)
{
    if (Ready(window))
        PressAt(ScreenPoint(window, client), Press::Double);
}

void ClickButton(wxButton* button)
{
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->IsEnabled())
        << "click on a disabled button " << button->GetLabel().utf8_str().data();
    ClickWindow(button);
}

void ClickGridCell(wxGrid* grid, int row, int col)
{
    if (Ready(grid))
        PressAt(GridCellPoint(grid, row, col), Press::Left);
}

void RightClickGridCell(wxGrid* grid, int row, int col)
{
    if (Ready(grid))
        PressAt(GridCellPoint(grid, row, col), Press::Right);
}

void TypeIntoGridCell(wxGrid* grid, int row, int col, const char* text)
{
    ClickGridCell(grid, row, col);
    PressKey(WXK_F2);
    EXPECT_TRUE(grid->IsCellEditControlShown()) << "no in-place editor at " << row << "," << col;
    TypeText(text);
}

wxRect PropertyValueRect(wxPropertyGrid* grid, wxPGProperty* item)
{
    grid->EnsureVisible(item);
    const wxRect row = grid->GetPropertyRect(item, item);
    const wxPoint top = grid->CalcScrolledPosition(row.GetPosition());
    const int left = grid->GetSplitterPosition();
    const wxPoint screen = grid->ClientToScreen(wxPoint(left, top.y));
    return wxRect(screen.x, screen.y, grid->GetClientSize().x - left, row.height);
}

void ClickPropertyValue(wxPropertyGrid* grid, wxPGProperty* item)
{
    if (!Ready(grid))
        return;
    ASSERT_NE(item, nullptr);
    const wxRect value = PropertyValueRect(grid, item);
    PressAt(wxPoint(value.x + 20, value.y + value.height / 2), Press::Left);
}

void TypeText(const char* text, bool bReplace)
{
    if (bReplace)
        PressKey('A', wxMOD_CONTROL);
    Simulator().Text(text);
    ProcessInput();
}

void PressKey(int keycode, int modifiers)
{
    Simulator().Char(keycode, modifiers);
    ProcessInput();
}
} // namespace envcat::gui
