#pragma once
// The host's context-menu settings: the item lists that the catalog dialogs attach to
// their grids and trees, with Chinese captions and enabled flags. The lists live for
// the whole process; a dialog may change the enabled flags of a list it was given, and
// ResumeDefult puts every list back as it was.

#include "CString.h"

#include <vector>

// Command numbers of the host's context menus.
enum QvMenuCommand
{
    ID_QVMENU_ADD = 30001,
    ID_QVMENU_MODIFY = 30002,
    ID_QVMENU_DELETE = 30003,
    ID_QVMENU_COPY = 30004,
    ID_QVMENU_UP = 30006,
    ID_QVMENU_DOWN = 30007,
    ID_QVMENU_SHEET = 30008,    // the browser's evaluation sheet of the current construction
    ID_QVMENU_BOUNDARY = 30009, // the browser's boundary of the current type
};

struct stuMenuItem
{
    int nID = 0;        // command number; 0 draws a separator
    CString strCaption; // UTF-8 caption
    int bEnable = 1;    // nonzero: the item can be chosen
};

using CQvMenuItemAry = std::vector<stuMenuItem>;

class CCtrlMenumGlobalSetting
{
public:
    // Names grid of the construction browser: add, modify, delete, copy, the evaluation
    // sheet and the boundary of the type.
    static CQvMenuItemAry* GetBSListMenuAry();
    // Layer grid of the construction editor: delete, up, down.
    static CQvMenuItemAry* GetBSInfoMenuAry();
    // Material tree of the construction editor: add as a layer.
    static CQvMenuItemAry* GetBSInfoAddMenuAry();
    // Shared list (the material browser's tree): add, modify, delete.
    static CQvMenuItemAry* GetCommonMenuAry();

    // Tells the settings which dialog's menus are in use now. Nonzero on success
    // (an empty word is refused).
    static int Attach(const CString& owner);
    static CString GetAttached();
    // All lists back to their default captions and flags; nothing attached.
    static void ResumeDefult();

private:
    static CCtrlMenumGlobalSetting& Instance();
    CCtrlMenumGlobalSetting();
    void Reset();

    CQvMenuItemAry m_bsList;
    CQvMenuItemAry m_bsInfo;
    CQvMenuItemAry m_bsInfoAdd;
    CQvMenuItemAry m_common;
    CString m_attached;
};
