#pragma once
// A host context menu attached to a control: builds the wx menu from an item list
// (read when the menu opens, so changed enabled flags show) and sends a chosen command
// as a wxEVT_MENU command event from the control, which propagates to the dialog.

#include "CCtrlMenumGlobalSetting.h"

#include <wx/gdicmn.h>

class wxMenu;
class wxWindow;

class CQvUiContextMenu
{
public:
    explicit CQvUiContextMenu(wxWindow* owner) : m_owner(owner) {}

    void Attach(CQvMenuItemAry* items) { m_items = items; }
    CQvMenuItemAry* GetItems() const { return m_items; }

    // A new menu of the attached items (caller owns it); null when none are attached.
    wxMenu* BuildMenu() const;
    // Pops the menu up at `pos` (in the owner's client coordinates), by default at the
    // mouse position. While it is open the owner shows no tooltip.
    void Popup(const wxPoint& pos = wxDefaultPosition);
    // As if the user chose the item `id`: false when it is not in the list or disabled.
    bool SendCommand(int id) const;

private:
    wxWindow* m_owner;
    CQvMenuItemAry* m_items = nullptr;
};
