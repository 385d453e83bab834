// The texts the windows show about another user's change: who and when, or why that
// is not known.

#include "EditConflictQuestions.h"

#include <gtest/gtest.h>

using envcat::EditConflictKind;

TEST(ConflictTextTest, NamesTheUsersAndTheTimeInUtc)
{
    envcat::ChangeAuthor by;
    by.Known = true;
    by.DbUser = "alice";
    by.OsUser = "wang";
    by.ChangedAt = "2026-12-19T08:05:09Z";
    EXPECT_EQ(envcat::ConflictText("材质", EditConflictKind::Deleted, by, "问？"),
              CString("该材质已被其他用户删除。\r\n删除者：数据库用户 alice，操作系统用户 wang\r\n"
                      "删除时间：2026-12-19 08:05:09（UTC）\r\n\r\n问？"));
    by.DbUser.clear();
    EXPECT_NE(envcat::ConflictText("材质", EditConflictKind::Changed, by, "")
                  .find("修改者：操作系统用户 wang\r\n"),
              std::string::npos);
}

TEST(ConflictTextTest, WithoutHistoryOrUnreadableTheAuthorIsAnotherUser)
{
    envcat::ChangeAuthor by;
    EXPECT_EQ(envcat::ConflictText("围护结构", EditConflictKind::Changed, by, "问？"),
              CString("该围护结构已被其他用户修改。\r\n修改者：其他用户（本目录没有修改记录）"
                      "\r\n\r\n问？"));
    by.Unreadable = true;
    EXPECT_EQ(envcat::ConflictText("材质", EditConflictKind::Deleted, by, "问？"),
              CString("该材质已被其他用户删除。\r\n删除者：其他用户（修改记录无法读取）"
                      "\r\n\r\n问？"));
}
