#pragma once
// What the windows tell and ask when another user changed or deleted a record
// meanwhile (admin/EditConflict finds it): the texts with who and when, and the
// OK/Cancel questions through the message service.

#include "CString.h"
#include "EditConflict.h"

namespace envcat
{
// What the user is told: "该围护结构已被其他用户修改。" (or 删除), who and when, and the
// question or note after an empty line. `what` names the record ("围护结构", "材质").
CString ConflictText(const char* what, EditConflictKind kind, const ChangeAuthor& by,
                     const CString& question);
// The editors' questions: overwrite another user's change, or add a record that was
// deleted meanwhile anew (`what` names it).
constexpr const char* kOverwriteQuestion =
    "要用您的修改覆盖对方的修改吗？\r\n选择“确定”覆盖，选择“取消”保留对方的版本。";
CString SaveAsNewQuestion(const char* what);
// Asks with ConflictText in an OK/Cancel box, Cancel the default: true for OK.
bool AskAboutConflict(const char* what, EditConflictKind kind, const ChangeAuthor& by,
                      const CString& question);
// Tells with ConflictText in an OK box.
void TellAboutConflict(const char* what, EditConflictKind kind, const ChangeAuthor& by,
                       const CString& note);
} // namespace envcat
