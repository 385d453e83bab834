// The wx message service: exact texts, icons, OK or OK/Cancel with Cancel as the
// default and Chinese labels, the answer handed back; the file-open service.

#include "GuiTest.h"
#include "QVMessage.h"
#include "QvUiServices.h"

#include <gtest/gtest.h>

namespace
{
using envcat::gui::DialogScript;
using Nerova::MessageButtons;
using Nerova::MessageIcon;

TEST(MessageServiceTest, MessagesAreWxMessageBoxesWithTheirIconAndButtons)
{
    struct Case
    {
        const char* text;
        MessageIcon icon;
        MessageButtons buttons;
        int answer;
    };
    const Case cases[] = {
        {"请选择某一具体的材质！", MessageIcon::Exclamation, MessageButtons::Ok, Nerova::IDOK},
        {"操作数据库时出错！", MessageIcon::Stop, MessageButtons::Ok, Nerova::IDOK},
        {"删除成功！", MessageIcon::Information, MessageButtons::Ok, Nerova::IDOK},
        {"请输入一个数。", MessageIcon::Plain, MessageButtons::Ok, Nerova::IDOK},
        {"要继续吗?", MessageIcon::Question, MessageButtons::OkCancel, Nerova::IDOK},
        {"确定要删除该材质 \"砖\" 吗?", MessageIcon::Exclamation, MessageButtons::OkCancel,
         Nerova::IDCANCEL},
        {"确定要删除该围护结构 \"A\" 吗?", MessageIcon::Exclamation, MessageButtons::OkCancel,
         Nerova::IDOK},
        {"该名称的材质已经存在！\r\n[砖] - [红砖]", MessageIcon::Exclamation, MessageButtons::Ok,
         Nerova::IDOK},
    };
    for (const Case& c : cases)
    {
        DialogScript script;
        script.ExpectMessage(c.text, c.icon, c.buttons, c.answer);
        EXPECT_EQ(Nerova::ShowMessage(c.text, c.icon, c.buttons), c.answer) << c.text;
        EXPECT_EQ(script.Messages(), std::vector<CString>{c.text});
    }
}

TEST(MessageServiceTest, FileOpenServiceIsReplaceable)
{
    Nerova::FileOpenRequest seen;
    Nerova::FileOpenHandler previous = Nerova::SetFileOpenHandler(
        [&](const Nerova::FileOpenRequest& r)
        {
            seen = r;
            return CString("/tmp/墙体.JPG");
        });
    Nerova::FileOpenRequest request;
    request.filter = "墙体形象图形文件(*.JPG)|*.JPG||";
    request.defaultExt = "JPG";
    EXPECT_EQ(Nerova::ShowFileOpenDialog(request), CString("/tmp/墙体.JPG"));
    EXPECT_EQ(seen.filter, request.filter);
    EXPECT_EQ(Nerova::ToWxWildcard(request.filter), CString("墙体形象图形文件(*.JPG)|*.JPG"));
    Nerova::SetFileOpenHandler(previous);
}
} // namespace
