#include "CMutiTreeCtrl.h"

#include "QvUiPlaceholder.h"
#include "QvUiText.h"

namespace
{
class LongData : public wxTreeItemData
{
public:
    explicit LongData(long value) : m_value(value) {}
    long m_value;
};
} // namespace

CMutiTreeCtrl::CMutiTreeCtrl() : m_menu(this) {}

CMutiTreeCtrl::CMutiTreeCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                             const wxSize& size, long style)
    : wxTreeCtrl(parent, id, pos, size, style), m_menu(this)
{
    BindHandlers();
}

bool CMutiTreeCtrl::CreateInPlaceOf(wxWindow* placeholder, long style)
{
    wxCHECK_MSG(placeholder, false, "no placeholder for the tree");
    if (!Create(placeholder->GetParent(), wxID_ANY, placeholder->GetPosition(),
                placeholder->GetSize(), style))
        return false;
    QvUiReplacePlaceholder(placeholder, this);
    BindHandlers();
    return true;
}

void CMutiTreeCtrl::BindHandlers()
{
    Bind(wxEVT_TREE_ITEM_MENU, &CMutiTreeCtrl::OnItemMenu, this);
    Bind(wxEVT_RIGHT_DOWN, &CMutiTreeCtrl::OnRightDown, this);
    Bind(wxEVT_TREE_ITEM_GETTOOLTIP, &CMutiTreeCtrl::OnItemToolTip, this);
}

wxTreeItemId CMutiTreeCtrl::InsertItem(const CString& text, long data, const wxTreeItemId& parent)
{
    if (!parent.IsOk())
    {
        // wx marks a new root as selected without an event; a later selection of it
        // would then send none either.
        const wxTreeItemId root = AddRoot(Nerova::ToWx(text), -1, -1, new LongData(data));
        if (!HasFlag(wxTR_MULTIPLE))
            Unselect();
        return root;
    }
    return AppendItem(parent, Nerova::ToWx(text), -1, -1, new LongData(data));
}

long CMutiTreeCtrl::GetItemLong(const wxTreeItemId& item) const
{
    if (!item.IsOk())
        return 0;
    auto* data = dynamic_cast<LongData*>(GetItemData(item));
    return data ? data->m_value : 0;
}

void CMutiTreeCtrl::SetItemLong(const wxTreeItemId& item, long data)
{
    if (item.IsOk())
        SetItemData(item, new LongData(data));
}

CString CMutiTreeCtrl::GetItemString(const wxTreeItemId& item) const
{
    return item.IsOk() ? Nerova::FromWx(GetItemText(item)) : CString();
}

int CMutiTreeCtrl::GetItemDepth(const wxTreeItemId& item) const
{
    int depth = 0;
    for (wxTreeItemId it = item; it.IsOk(); it = GetItemParent(it))
        ++depth;
    return depth;
}

std::vector<wxTreeItemId> CMutiTreeCtrl::GetChildItems(const wxTreeItemId& item) const
{
    std::vector<wxTreeItemId> children;
    if (!item.IsOk())
        return children;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = GetFirstChild(item, cookie); c.IsOk(); c = GetNextChild(item, cookie))
        children.push_back(c);
    return children;
}

void CMutiTreeCtrl::RemoveCheckBoxes()
{
    SetStateImageList(nullptr);
}

void CMutiTreeCtrl::SelectItem(const wxTreeItemId& item, bool select)
{
    if (!select || !item.IsOk() || HasFlag(wxTR_MULTIPLE) || !IsSelected(item))
    {
        wxTreeCtrl::SelectItem(item, select);
        return;
    }
    // Selected already: wx sends nothing, the owner still hears of the selection.
    wxTreeEvent changing(wxEVT_TREE_SEL_CHANGING, this, item);
    changing.SetOldItem(item);
    if (GetEventHandler()->ProcessEvent(changing) && !changing.IsAllowed())
        return;
    wxTreeEvent changed(wxEVT_TREE_SEL_CHANGED, this, item);
    changed.SetOldItem(item);
    GetEventHandler()->ProcessEvent(changed);
}

void CMutiTreeCtrl::OnItemMenu(wxTreeEvent& event)
{
    const wxTreeItemId item = event.GetItem();
    if (item.IsOk() && item != GetSelection())
        SelectItem(item);
    m_menu.Popup();
}

void CMutiTreeCtrl::OnRightDown(wxMouseEvent& event)
{
    // A right click on an item selects it before the item menu opens.
    int flags = 0;
    const wxTreeItemId item = HitTest(event.GetPosition(), flags);
    if (item.IsOk() && item != GetSelection())
        SelectItem(item);
    event.Skip();
}

bool CMutiTreeCtrl::IsItemTextClipped(const wxTreeItemId& item) const
{
    wxRect text;
    if (!item.IsOk() || !GetBoundingRect(item, text, true))
        return false;
    return text.x < 0 || text.GetRight() >= GetClientSize().x;
}

void CMutiTreeCtrl::OnItemToolTip(wxTreeEvent& event)
{
    // The tree asks each time the pointer comes onto another item; a veto removes the
    // tooltip of the item before.
    if (IsItemTextClipped(event.GetItem()))
        event.SetToolTip(GetItemText(event.GetItem()));
    else
        event.Veto();
}
