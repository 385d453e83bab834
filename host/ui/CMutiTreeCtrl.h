#pragma once
// The tree control of the control package, on wxTreeCtrl: items carry a long value
// (a catalog node's id), texts are UTF-8, and a host context menu (AttachMenItemAry)
// opens on right click after the item under the mouse was selected. The menu's
// commands are wxEVT_MENU command events from the tree, so they reach the dialog.
// Selection and double click are wx's own events (wxEVT_TREE_SEL_CHANGED and
// wxEVT_TREE_ITEM_ACTIVATED). Every SelectItem of the program delivers one
// wxEVT_TREE_SEL_CHANGING / wxEVT_TREE_SEL_CHANGED pair, also for the root and for an
// item that is selected already (wx itself stays silent then), so an owner that
// refreshes on the selection event refreshes on every selection. A new root is not
// selected until the program or the user selects it. An item whose text the tree's
// width cuts off shows the whole text as a tooltip under the pointer.

#include "CString.h"
#include "QvUiContextMenu.h"

#include <wx/treectrl.h>

class CMutiTreeCtrl : public wxTreeCtrl
{
public:
    CMutiTreeCtrl();
    CMutiTreeCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize,
                  long style = wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_SINGLE);
    // Creates the tree in the place of a placeholder control of a template.
    bool CreateInPlaceOf(wxWindow* placeholder,
                         long style = wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_SINGLE);

    // Appends an item as the last child of `parent`; an invalid parent makes the root.
    wxTreeItemId InsertItem(const CString& text, long data, const wxTreeItemId& parent);
    // Fills a catalog tree: inserts `node` (any node with Name, Id, Expand and Children)
    // as the last child of `parent`, item data = its Id, then its children in order, and
    // expands the item when Expand is nonzero, else collapses it. A null node inserts
    // nothing.
    template <class Node> void InsertNodes(const Node* node, const wxTreeItemId& parent)
    {
        if (!node)
            return;
        const wxTreeItemId item = InsertItem(node->Name, node->Id, parent);
        for (const Node* child : node->Children)
            InsertNodes(child, item);
        if (node->Expand)
            Expand(item);
        else if (ItemHasChildren(item))
            Collapse(item);
    }
    long GetItemLong(const wxTreeItemId& item) const;
    void SetItemLong(const wxTreeItemId& item, long data);
    CString GetItemString(const wxTreeItemId& item) const;
    // 1 for a top-level item, 2 for its children, ...; 0 for an invalid item.
    int GetItemDepth(const wxTreeItemId& item) const;
    // Children of an item in display order.
    std::vector<wxTreeItemId> GetChildItems(const wxTreeItemId& item) const;
    // The tree shows no check boxes or state images.
    void RemoveCheckBoxes();

    void SelectItem(const wxTreeItemId& item, bool select = true) override;
    // Whether an item's text reaches past the visible width of the tree.
    bool IsItemTextClipped(const wxTreeItemId& item) const;

    void AttachMenItemAry(CQvMenuItemAry* items) { m_menu.Attach(items); }
    CQvUiContextMenu& GetContextMenu() { return m_menu; }

private:
    void BindHandlers();
    void OnItemMenu(wxTreeEvent& event);
    void OnRightDown(wxMouseEvent& event);
    void OnItemToolTip(wxTreeEvent& event);

    CQvUiContextMenu m_menu;
};
