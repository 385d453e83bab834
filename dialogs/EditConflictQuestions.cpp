#include "EditConflictQuestions.h"

#include "QVMessage.h"

namespace envcat
{
namespace
{
// "2026-12-19T08:05:09Z" as "2026-12-19 08:05:09（UTC）".
CString ReadableTime(const CString& utc)
{
    CString text = utc;
    if (text.size() > 10 && text[10] == 'T')
        text[10] = ' ';
    if (!text.empty() && text.back() == 'Z')
        text.pop_back();
    return text + "（UTC）";
}

CString AuthorText(const ChangeAuthor& by)
{
    CString who;
    if (!by.DbUser.empty())
        who = "数据库用户 " + by.DbUser;
    if (!by.OsUser.empty())
        who += (who.empty() ? "" : "，") + CString("操作系统用户 ") + by.OsUser;
    return who.empty() ? CString("其他用户") : who;
}
} // namespace

CString ConflictText(const char* what, EditConflictKind kind, const ChangeAuthor& by,
                     const CString& question)
{
    const bool deleted = kind == EditConflictKind::Deleted;
    const CString done = deleted ? "删除" : "修改";
    CString text = CString("该") + what + "已被其他用户" + done + "。\r\n";
    if (by.Known)
        text += done + "者：" + AuthorText(by) + "\r\n" + done + "时间：" +
                ReadableTime(by.ChangedAt) + "\r\n";
    else if (by.Unreadable)
        text += done + "者：其他用户（修改记录无法读取）\r\n";
    else
        text += done + "者：其他用户（本目录没有修改记录）\r\n";
    return text + "\r\n" + question;
}

CString SaveAsNewQuestion(const char* what)
{
    return CString("要把您的内容另存为新的") + what +
           "吗？\r\n选择“确定”另存为新的，选择“取消”不保存。";
}

bool AskAboutConflict(const char* what, EditConflictKind kind, const ChangeAuthor& by,
                      const CString& question)
{
    return Nerova::ShowMessage(ConflictText(what, kind, by, question),
                               Nerova::MessageIcon::Question,
                               Nerova::MessageButtons::OkCancel) == Nerova::IDOK;
}

void TellAboutConflict(const char* what, EditConflictKind kind, const ChangeAuthor& by,
                       const CString& note)
{
    Nerova::ShowMessage(ConflictText(what, kind, by, note), Nerova::MessageIcon::Exclamation);
}
} // namespace envcat
