#include "QVMessage.h"

#include <cstdio>

namespace Nerova
{
namespace
{
int StderrHandler(const CString& text, const CString& caption, MessageIcon, MessageButtons)
{
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    return IDOK;
}

MessageHandler& Current()
{
    static MessageHandler handler = StderrHandler;
    return handler;
}
} // namespace

int ShowMessage(const CString& text, MessageIcon icon, MessageButtons buttons,
                const CString& caption)
{
    return Current()(text, caption, icon, buttons);
}

MessageHandler SetMessageHandler(MessageHandler handler)
{
    MessageHandler previous = Current();
    Current() = handler ? std::move(handler) : MessageHandler(StderrHandler);
    return previous;
}
} // namespace Nerova
