#include "QvUiContextMenu.h"

#include "QvUiText.h"

#include <wx/menu.h>
#include <wx/window.h>

#include <memory>

wxMenu* CQvUiContextMenu::BuildMenu() const
{
    if (!m_items || m_items->empty())
        return nullptr;
    auto* menu = new wxMenu;
    for (const stuMenuItem& item : *m_items)
    {
        if (item.nID == 0)
        {
            menu->AppendSeparator();
            continue;
        }
        menu->Append(item.nID, Nerova::ToWx(item.strCaption));
        menu->Enable(item.nID, item.bEnable != 0);
    }
    return menu;
}

void CQvUiContextMenu::Popup(const wxPoint& pos)
{
    std::unique_ptr<wxMenu> menu(BuildMenu());
    if (menu)
        m_owner->PopupMenu(menu.get(), pos);
}

bool CQvUiContextMenu::SendCommand(int id) const
{
    if (!m_items)
        return false;
    for (const stuMenuItem& item : *m_items)
    {
        if (item.nID == id && id != 0)
        {
            if (!item.bEnable)
                return false;
            wxCommandEvent event(wxEVT_MENU, id);
            event.SetEventObject(m_owner);
            m_owner->GetEventHandler()->ProcessEvent(event);
            return true;
        }
    }
    return false;
}
