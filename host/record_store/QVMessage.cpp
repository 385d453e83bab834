#include "QVMessage.h"

#include "ADODatabase.h"

#include <atomic>
#include <cstdio>
#include <string>

namespace Nerova
{
namespace
{
struct CurrentHandler
{
    MessageHandler handler = AnswerOnStderr;
    bool isDefault = true;
    std::atomic<unsigned long> databaseErrors{0};
};

CurrentHandler& Current()
{
    static CurrentHandler current;
    return current;
}
} // namespace

int AnswerOnStderr(const CString& text, const CString& caption, MessageIcon, MessageButtons buttons)
{
    const char* name = caption.empty() ? "envcat" : caption.c_str();
    if (buttons == MessageButtons::OkCancel)
    {
        std::fprintf(stderr, "%s: %s (no window to ask in: answered Cancel)\n", name, text.c_str());
        return IDCANCEL;
    }
    std::fprintf(stderr, "%s: %s\n", name, text.c_str());
    return IDOK;
}

int ShowMessage(const CString& text, MessageIcon icon, MessageButtons buttons,
                const CString& caption)
{
    if (text.compare(0, std::char_traits<char>::length(kDatabaseErrorText), kDatabaseErrorText) ==
        0)
        ++Current().databaseErrors;
    if (icon != MessageIcon::Stop)
        return Current().handler(text, caption, icon, buttons);
    // A save or delete reports a failed commit with its usual error text; when the
    // commit's answer never came, the user must learn that it may have been saved
    // (which names the broken connection too). Else a database error names its cause
    // when it was another user's write, the server's fault or a missing right, so a
    // user tells a busy catalog, a stopped server or a revoked grant from a refused
    // change.
    CString shown = text;
    const Tavrel::ServerFault fault = Tavrel::TakeServerFault();
    if (Tavrel::IsAnyCommitOutcomeUnknown())
        shown += "\n" + CString(kCommitUnknownText);
    else if (Tavrel::IsAnyWriteConflict())
        shown += "\n" + CString(kWriteConflictText);
    else if (fault == Tavrel::ServerFault::NoAnswer)
        shown += "\n" + CString(kServerNoAnswerText);
    else if (fault == Tavrel::ServerFault::ConnectionLost)
        shown += "\n" + CString(kConnectionLostText);
    else if (fault == Tavrel::ServerFault::PermissionDenied)
        shown += "\n" + CString(kPermissionDeniedText);
    return Current().handler(shown, caption, icon, buttons);
}

MessageHandler SetMessageHandler(MessageHandler handler)
{
    CurrentHandler& current = Current();
    MessageHandler previous = current.handler;
    current.isDefault = !handler;
    current.handler = handler ? std::move(handler) : MessageHandler(AnswerOnStderr);
    return previous;
}

unsigned long DatabaseErrorsShown()
{
    return Current().databaseErrors;
}

bool IsDefaultMessageHandler()
{
    return Current().isDefault;
}
} // namespace Nerova
