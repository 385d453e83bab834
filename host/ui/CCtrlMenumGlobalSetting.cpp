#include "CCtrlMenumGlobalSetting.h"

CCtrlMenumGlobalSetting& CCtrlMenumGlobalSetting::Instance()
{
    static CCtrlMenumGlobalSetting settings;
    return settings;
}

CCtrlMenumGlobalSetting::CCtrlMenumGlobalSetting()
{
    Reset();
}

void CCtrlMenumGlobalSetting::Reset()
{
    // The vectors keep their storage, so pointers handed out stay valid.
    m_bsList.assign({{ID_QVMENU_ADD, "添加围护结构", 1},
                     {ID_QVMENU_MODIFY, "修改围护结构", 1},
                     {ID_QVMENU_DELETE, "删除围护结构", 1},
                     {0, "", 1},
                     {ID_QVMENU_COPY, "复制围护结构", 1},
                     {0, "", 1},
                     {ID_QVMENU_SHEET, "生成计算书…", 1},
                     {ID_QVMENU_BOUNDARY, "外侧边界…", 1}});
    m_bsInfo.assign({{ID_QVMENU_DELETE, "删除材质层", 1},
                     {0, "", 1},
                     {ID_QVMENU_UP, "上移", 1},
                     {ID_QVMENU_DOWN, "下移", 1}});
    m_bsInfoAdd.assign({{ID_QVMENU_ADD, "添加到构造层", 1}});
    m_common.assign(
        {{ID_QVMENU_ADD, "添加", 1}, {ID_QVMENU_MODIFY, "修改", 1}, {ID_QVMENU_DELETE, "删除", 1}});
    m_attached.clear();
}

CQvMenuItemAry* CCtrlMenumGlobalSetting::GetBSListMenuAry()
{
    return &Instance().m_bsList;
}

CQvMenuItemAry* CCtrlMenumGlobalSetting::GetBSInfoMenuAry()
{
    return &Instance().m_bsInfo;
}

CQvMenuItemAry* CCtrlMenumGlobalSetting::GetBSInfoAddMenuAry()
{
    return &Instance().m_bsInfoAdd;
}

CQvMenuItemAry* CCtrlMenumGlobalSetting::GetCommonMenuAry()
{
    return &Instance().m_common;
}

int CCtrlMenumGlobalSetting::Attach(const CString& owner)
{
    if (owner.empty())
        return 0;
    Instance().m_attached = owner;
    return 1;
}

CString CCtrlMenumGlobalSetting::GetAttached()
{
    return Instance().m_attached;
}

void CCtrlMenumGlobalSetting::ResumeDefult()
{
    Instance().Reset();
}
