#include "GuiInput.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/grid.h>
#include <wx/propgrid/propgrid.h>
#include <wx/stopwatch.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

namespace envcat::gui
{
namespace
{
// One simulator per action: it holds a connection to the X server of its own, which
// must be closed before the test's Xvfb goes away.
struct Sim
{
    wxUIActionSimulator sim;
    wxUIActionSimulator* operator->() { return &sim; }
};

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

void MoveTo(const wxPoint& screen)
{
    Sim()->MouseMove(screen);
    WaitForInput(50);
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
    MoveTo(screen);
    if (press == Press::Double)
        Sim()->MouseDblClick(wxMOUSE_BTN_LEFT);
    else
        Sim()->MouseClick(press == Press::Right ? wxMOUSE_BTN_RIGHT : wxMOUSE_BTN_LEFT);
    WaitForInput();
}

// The centre of a grid cell in screen coordinates (the cell is scrolled into view).
wxPoint GridCellPoint(wxGrid* grid, int row, int col)
{
    grid->MakeCellVisible(row, col);
    WaitForInput(30);
    const wxRect cell = grid->CellToRect(row, col);
    const wxPoint centre =
        grid->CalcScrolledPosition(wxPoint(cell.x + cell.width / 2, cell.y + cell.height / 2));
    return grid->GetGridWindow()->ClientToScreen(centre);
}
} // namespace

void WaitForInput(int ms)
{
    wxStopWatch watch;
    do
    {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->Yield(true);
        wxMilliSleep(5);
    } while (watch.Time() < ms);
    wxTheApp->ProcessPendingEvents();
    wxTheApp->Yield(true);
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
    Sim()->Text(text);
    WaitForInput();
}

void PressKey(int keycode, int modifiers)
{
    Sim()->Char(keycode, modifiers);
    WaitForInput();
}
} // namespace envcat::gui
