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
    // A save or delete reports a failed commit with its usual error text; when the
    // commit's answer never came, the user must learn that it may have been saved.
    if (icon == MessageIcon::Stop && Tavrel::IsAnyCommitOutcomeUnknown())
        return Current().handler(text + "\n" + kCommitUnknownText, caption, icon, buttons);
    if (icon == MessageIcon::Stop && Tavrel::IsAnyWriteConflict())
        return Current().handler(text + "\n" + kWriteConflictText, caption, icon, buttons);
    return Current().handler(text, caption, icon, buttons);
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
