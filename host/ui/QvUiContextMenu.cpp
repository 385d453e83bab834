#include "QvUiContextMenu.h"

#include "QvUiText.h"

#include <wx/menu.h>
#include <wx/tooltip.h>
#include <wx/window.h>

#include <memory>
#include <utility>
#include <vector>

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

namespace
{
// The tooltips of a control and its parts, taken away while its menu is open: the
// whole text of a clipped name would otherwise stay over the menu's first items.
// They are given back when the menu closes.
class HiddenToolTips
{
public:
    explicit HiddenToolTips(wxWindow* owner) { Hide(owner); }
    ~HiddenToolTips()
    {
        for (const auto& [window, text] : m_hidden)
            window->SetToolTip(text);
    }
    HiddenToolTips(const HiddenToolTips&) = delete;
    HiddenToolTips& operator=(const HiddenToolTips&) = delete;

private:
    void Hide(wxWindow* window)
    {
        if (window->GetToolTip())
        {
            m_hidden.emplace_back(window, window->GetToolTipText());
            window->UnsetToolTip();
        }
        for (wxWindow* child : window->GetChildren())
            Hide(child);
    }

    std::vector<std::pair<wxWindow*, wxString>> m_hidden;
};
} // namespace

void CQvUiContextMenu::Popup(const wxPoint& pos)
{
    std::unique_ptr<wxMenu> menu(BuildMenu());
    if (!menu)
        return;
    const HiddenToolTips hidden(m_owner);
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
