#pragma once
// The host's message service: how code without a window shows a modal message and
// gets the user's answer. The handler is replaceable: the UI points it at message
// boxes, the command-line tool prints to stderr, tests record and script answers.

#include "CString.h"

#include <functional>

#ifdef _WIN32
// windows.h names the answers below as macros: read it first, then the names are ours.
#include <windows.h>
#undef IDOK
#undef IDCANCEL
#endif

namespace Nerova
{
// The one text every dialog and the administrator show when a database operation
// failed (stop icon).
inline constexpr const char* kDatabaseErrorText = "操作数据库时出错！";
// Added on a line of its own to a database error (stop icon) shown right after a
// commit whose answer never came (the connection to the server broke while it
// waited): the changes may have been saved.
inline constexpr const char* kCommitUnknownText =
    "提交修改时与数据库服务器的连接中断，修改可能已经保存，也可能没有保存。"
    "请重新查看该记录，再决定是否重做。";

// Added on a line of its own to a database error (stop icon) shown right after a
// write failed because another user was writing the catalog at the same time.
inline constexpr const char* kWriteConflictText =
    "另一用户正在修改同一批条目，本次未做任何修改，请稍后重试。";

// Added on a line of their own to a stop message after a round trip failed because
// the server gave no answer in time, or because the connection to it broke.
inline constexpr const char* kServerNoAnswerText = "数据库服务器没有响应";
inline constexpr const char* kConnectionLostText = "与数据库服务器的连接已断开";
// Added on a line of its own to a stop message after the database refused a statement
// for want of a right (a grant the administrator revoked).
inline constexpr const char* kPermissionDeniedText = "当前数据库用户没有执行该操作的权限";

enum class MessageIcon
{
    Exclamation, // a missing or invalid choice
    Stop,        // a database error
    Information, // success
    Question,
    Plain, // no icon: a plain OK box ("请输入一个数。")
};

enum class MessageButtons
{
    Ok,
    OkCancel, // Cancel is the default button
};

enum MessageAnswer
{
    IDOK = 1,
    IDCANCEL = 2,
};

using MessageHandler =
    std::function<int(const CString& text, const CString& caption, MessageIcon, MessageButtons)>;

// Shows a message through the current handler and returns IDOK or IDCANCEL; a stop
// message after a round trip the server failed carries kServerNoAnswerText,
// kConnectionLostText or kPermissionDeniedText, one right after a write conflict
// kWriteConflictText, and one right after a commit that got no answer
// kCommitUnknownText instead.
// An empty caption lets the handler choose one: a message box takes the title of the
// dialog it is shown over.
int ShowMessage(const CString& text, MessageIcon icon = MessageIcon::Exclamation,
                MessageButtons buttons = MessageButtons::Ok, const CString& caption = CString());

// How many database errors (texts starting with kDatabaseErrorText) ShowMessage has
// shown in this process: a caller compares the count before and after an action to learn
// whether one of its operations failed on the database.
unsigned long DatabaseErrorsShown();

// Installs a handler and returns the previous one. An empty handler restores the
// default, AnswerOnStderr.
MessageHandler SetMessageHandler(MessageHandler handler);
// True while no handler was installed (or the default was restored).
bool IsDefaultMessageHandler();

// The answer where nobody can be asked: one line on stderr, and the safe button — OK
// for a plain message, Cancel for a question, so nothing is deleted or overwritten
// without a person saying so.
int AnswerOnStderr(const CString& text, const CString& caption, MessageIcon icon,
                   MessageButtons buttons);
} // namespace Nerova
