// The browser's context-menu entry for the evaluation sheet: a file chooser for a file
// to write, the sheet written there, and a message for no current construction.

#include "CQvUiBSListDlg.h"
#include "CatalogBuilder.h"
#include "CatalogTestDb.h"
#include "DialogResources.h"
#include "GuiTest.h"
#include "QvUiServices.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace
{
using envcat::gui::DialogScript;
using Dlg = CQvUiBSListDlg;

class BSListSheetTest : public envcat_test::CatalogDbTest
{
protected:
    void SetUp() override
    {
        CatalogDbTest::SetUp();
        envcat_test::CatalogBuilder b(Db());
        const int walls = b.Category("外墙", 1);
        m_brick = b.Type("砖墙", walls);
        m_empty = b.Type("空类型", walls);
        m_wall = b.Wall("砖墙370", m_brick, b.Material("粘土砖", 0.81, 1800, 1.05), 370);
    }
    void TearDown() override
    {
        Nerova::SetFileOpenHandler(m_previous);
        CatalogDbTest::TearDown();
    }

    // Opens the browser (on a construction or a type), chooses the menu entry inside
    // its modal loop, expecting the message given (none when empty), and closes it.
    void ChooseSheet(Dlg& dlg, DialogScript& script, const CString& message = CString(),
                     Nerova::MessageIcon icon = Nerova::MessageIcon::Information)
    {
        script.ExpectDialog(
            "construction browser",
            envcat::gui::RunModal(
                [&](wxDialog*)
                {
                    if (!message.empty())
                        script.ExpectMessage(message, icon);
                    EXPECT_TRUE(dlg.GetNameGrid()->GetContextMenu().SendCommand(ID_QVMENU_SHEET));
                    if (dlg.IsModal())
                        dlg.EndDialog(Nerova::IDCANCEL);
                }));
        dlg.DoModal();
    }

    int m_brick = 0, m_empty = 0, m_wall = 0;
    Nerova::FileOpenHandler m_previous;
    CQVContextResourceOverride m_resources{Nerova::GetDialogsResourceModule()};
};

TEST_F(BSListSheetTest, WritesTheCurrentConstructionsSheetWhereTheUserChose)
{
    const std::string path = Temp().Path() + "/砖墙370.pdf";
    Nerova::FileOpenRequest asked;
    m_previous = Nerova::SetFileOpenHandler(
        [&](const Nerova::FileOpenRequest& request)
        {
            asked = request;
            return CString(path);
        });
    Dlg dlg;
    dlg.m_bsCode.ID = m_wall;
    DialogScript script;
    ChooseSheet(dlg, script, "计算书已保存到 " + path);
    EXPECT_TRUE(asked.save) << "a file to write, not one to open";
    EXPECT_EQ(asked.defaultExt, CString("pdf"));
    EXPECT_EQ(asked.initialFile, CString("砖墙370.pdf"));
    std::ifstream in(path, std::ios::binary);
    std::string head(5, '\0');
    in.read(&head[0], 5);
    EXPECT_EQ(head, "%PDF-");
}

TEST_F(BSListSheetTest, CancelWritesNothingAndNoConstructionIsSaidAsSuch)
{
    int asked = 0;
    m_previous = Nerova::SetFileOpenHandler(
        [&](const Nerova::FileOpenRequest&)
        {
            ++asked;
            return CString();
        });
    {
        Dlg dlg;
        dlg.m_bsCode.ID = m_wall;
        DialogScript script;
        ChooseSheet(dlg, script); // cancelled: no message, no file
    }
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(std::filesystem::exists(Temp().Path() + "/砖墙370.pdf"));
    {
        Dlg dlg;
        dlg.m_bsType.ID = m_empty;
        DialogScript script;
        ChooseSheet(dlg, script, "请选择要生成计算书的围护结构！",
                    Nerova::MessageIcon::Exclamation);
    }
    EXPECT_EQ(asked, 1) << "no file chooser without a construction";
}
} // namespace
