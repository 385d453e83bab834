#pragma once
// Real input for the GUI tests: mouse and keyboard events sent through the X server
// (wxUIActionSimulator, which uses the XTEST extension of the test's Xvfb), so the
// controls see exactly what a user's hands make: focus changes, in-place editors that
// open on a click, commits on Enter or when the focus leaves, button presses.
//
// Every call moves the pointer or presses keys and then returns once the X server has
// answered the input and wx has dispatched every event it made, with what their
// handlers queued (ProcessInput). What comes later — a timer, a thread, the database
// server — a test waits for by its condition (WaitUntil), never for a fixed time.
// Call them from inside a running dialog, e.g. in the act of RunModal, or on a shown
// window: the target must be shown on screen.
//
// Typical use in a dialog test:
//     ClickPropertyValue(grid, item);   // opens the item's in-place editor
//     TypeText("25");                   // replaces the editor's text
//     ClickButton(okButton);            // no Enter: the button must commit the edit
//
// Limits of the platform:
// - Only what the keyboard map types can be typed: ASCII letters, digits and
//   punctuation. Chinese text cannot be typed this way (no input method runs under
//   Xvfb); give Chinese names through the records or program calls.
// - Xvfb runs no window manager: windows have no frame, so there is no border to drag
//   for a resize and no title bar; the keyboard focus follows the pointer (X's
//   PointerRoot), which is why every call first moves the pointer into its window.

#include <wx/gdicmn.h>
#include <wx/string.h>

#include <functional>

class wxButton;
class wxGrid;
class wxPGProperty;
class wxPropertyGrid;
class wxUIActionSimulator;
class wxWindow;

namespace envcat::gui
{
// The bound of every wait for input and conditions: generous, for slow (sanitizer)
// builds; a wait ends as soon as its condition holds.
constexpr int kInputDeadlineMs = 10000;

// Dispatches what the input sent so far made: a round trip to the X server, then every
// event queued, until none is left.
void ProcessInput();
// Dispatches events until `condition` holds or `deadlineMs` has passed; returns whether
// it holds. For what the input starts but something else ends: a timer, a thread, a
// window the toolkit maps later.
bool WaitUntil(const std::function<bool()>& condition, int deadlineMs = kInputDeadlineMs);
// Closes the test's input simulator (the shared main calls it at the end of each test).
void EndTestInput();

// The test's simulator itself (made at its first input), for input given back to back
// without waiting between. Before it is handed out, what is pending is dispatched.
wxUIActionSimulator& Simulator();

// Moves the pointer to a screen point and waits until the server has it there and the
// window of ours under it was told (GTK passes motion on with its next frame).
void MovePointer(const wxPoint& screen);
// The left button pressed and released where the pointer is (for drags).
void PressMouseButton();
void ReleaseMouseButton();

// Moves the pointer to a point of a window (client coordinates; the default is its
// centre) and clicks there with the left (or right) button.
void ClickWindow(wxWindow* window, const wxPoint& client = wxDefaultPosition);
void RightClickWindow(wxWindow* window, const wxPoint& client = wxDefaultPosition);
void DoubleClickWindow(wxWindow* window, const wxPoint& client = wxDefaultPosition);
// A click on a button (its centre), as the user makes it.
void ClickButton(wxButton* button);

// A click into a cell of a grid (the report control included): the cell becomes the
// cursor. Double click or F2 (PressKey(WXK_F2)) opens its in-place editor.
void ClickGridCell(wxGrid* grid, int row, int col);
void RightClickGridCell(wxGrid* grid, int row, int col);
// Click into the cell, F2, then TypeText: the cell's in-place editor holds `text`,
// not yet committed.
void TypeIntoGridCell(wxGrid* grid, int row, int col, const char* text);

// A click into the value column of a property-grid item: the item is selected and its
// in-place editor opens (a text editor gets the keyboard focus).
void ClickPropertyValue(wxPropertyGrid* grid, wxPGProperty* item);
// The screen rectangle of an item's value column.
wxRect PropertyValueRect(wxPropertyGrid* grid, wxPGProperty* item);

// Types ASCII text into the focused control. With bReplace the control's text is
// selected first (Ctrl+A), so the typed text replaces it.
void TypeText(const char* text, bool bReplace = true);
// One key with modifiers (wxMOD_CONTROL, wxMOD_SHIFT, ...): WXK_RETURN, WXK_TAB,
// WXK_ESCAPE, WXK_DELETE, WXK_F2, 'A', ...
void PressKey(int keycode, int modifiers = 0);
inline void PressEnter()
{
    PressKey(0x0d); // WXK_RETURN
}
inline void PressTab()
{
    PressKey(0x09); // WXK_TAB
}
} // namespace envcat::gui
