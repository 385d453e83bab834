// The browser's limit line: with a location and a building kind chosen in the settings,
// the current construction's K against the limit of the location's zone, for its type
// (or its category) — "限值 K ≤ x，满足/不满足" as the user clicks from row to row; nothing
// when none is chosen; a location the table does not hold is said, never passed.

#include "CQVDBGlobalSetting.h"
#include "CQvUiBSListDlg.h"
#include "CatalogBuilder.h"
#include "CatalogTestDb.h"
#include "DialogResources.h"
#include "GuiInput.h"
#include "GuiTest.h"
#include "OfficeTables.h"
#include "QvUiServices.h"

#include <gtest/gtest.h>

#include <wx/stattext.h>

#include <array>
#include <cstdio>
#include <string>

namespace
{
using Dlg = CQvUiBSListDlg;

class BSListLimitTest : public envcat_test::CatalogDbTest
{
protected:
    void SetUp() override
    {
        CatalogDbTest::SetUp();
        envcat_test::CatalogBuilder b(Db());
        const int walls = b.Category("外墙", 1);
        const int type = b.Type("砖墙", walls);
        const int brick = b.Material("砖", 0.81, 1800, 1.05);
        m_thin = b.Wall("120砖墙", type, brick, 120);    // K about 2.9
        m_thick = b.Wall("2000砖墙", type, brick, 2000); // K about 0.37
        // Figures of no standard, for the test only.
        LocationClimate l;
        l.Name = "测试市";
        l.Zone = "寒冷B";
        l.Standard = "测试";
        l.Edition = "1";
        l.SourceTable = "表1";
        EnvelopeLimit k;
        k.Standard = "测试";
        k.Edition = "1";
        k.Clause = "表2";
        k.Zone = "寒冷B";
        k.ElementKind = "外墙"; // the category's name: the type has no row of its own
        k.BuildingKind = "公共";
        k.LimitKind = EnvelopeLimit::kKMax;
        k.Limit = 0.6;
        std::string error;
        ASSERT_TRUE(envcat::StoreOfficeRow(Db(), envcat::LocationTable(), l, error)) << error;
        ASSERT_TRUE(envcat::StoreOfficeRow(Db(), envcat::LimitTable(), k, error)) << error;
    }

    void Choose(const char* location, const char* building)
    {
        CQVDBGlobalSetting* s = CQVDBGlobalSetting::GetGlobalSetting();
        ASSERT_EQ(s->WriteSysIni("Project", "Location", location), 1);
        ASSERT_EQ(s->WriteSysIni("Project", "BuildingKind", building), 1);
    }

    // The line's text after a click on each row of the names grid, in order.
    std::vector<std::string> LinesOfRows()
    {
        std::vector<std::string> lines;
        Dlg dlg;
        dlg.m_bsCode.ID = m_thin;
        envcat::gui::DialogScript script;
        script.ExpectDialog(
            "construction browser",
            envcat::gui::RunModal(
                [&](wxDialog*)
                {
                    auto* grid = dlg.GetNameGrid();
                    for (int row = 0; row < grid->GetRowCount(); ++row)
                    {
                        envcat::gui::ClickGridCell(grid, row, 0);
                        lines.push_back(dlg.GetDlgItemAs<wxStaticText>("IDC_STC_LIMIT")
                                            ->GetLabel()
                                            .ToStdString(wxConvUTF8));
                    }
                    // The arrow keys move the current row, and the line with it.
                    envcat::gui::PressKey(WXK_UP);
                    lines.push_back(dlg.GetDlgItemAs<wxStaticText>("IDC_STC_LIMIT")
                                        ->GetLabel()
                                        .ToStdString(wxConvUTF8));
                    if (!lines.empty() && !lines.back().empty())
                    {
                        EXPECT_FALSE(envcat::gui::SaveScreenshot(&dlg, "bs-limit").empty());
                    }
                    dlg.EndDialog(Nerova::IDCANCEL);
                }));
        dlg.DoModal();
        return lines;
    }

    int m_thin = 0, m_thick = 0;
    CQVContextResourceOverride m_resources{Nerova::GetDialogsResourceModule()};
};

TEST_F(BSListLimitTest, TheLineFollowsTheCurrentConstruction)
{
    Choose("测试市", "公共");
    const std::vector<std::string> lines = LinesOfRows();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "限值 K ≤ 0.60，不满足");
    EXPECT_EQ(lines[1], "限值 K ≤ 0.60，满足");
    EXPECT_EQ(lines[2], "限值 K ≤ 0.60，不满足") << "back on the thin wall by the keyboard";
}

TEST_F(BSListLimitTest, NothingChosenShowsNothingAndAnUnknownPlaceOrKindIsSaid)
{
    EXPECT_EQ(LinesOfRows(), (std::vector<std::string>{"", "", ""}));
    Choose("无此市", "公共");
    EXPECT_EQ(LinesOfRows()[1], "限值：无法判定（地点表中没有「无此市」）");
    Choose("测试市", "居住");
    const std::string line = LinesOfRows()[1];
    EXPECT_EQ(line.rfind("限值：无法判定（限值表中没有适用于", 0), 0u) << line;
}
// The context-menu sheet takes the chosen location's figures and shows the limit line.
TEST_F(BSListLimitTest, TheSheetNamesTheLocationAndTheLimit)
{
    Choose("测试市", "公共");
    const std::string path = Temp().Path() + "/sheet.pdf";
    const Nerova::FileOpenHandler previous =
        Nerova::SetFileOpenHandler([&](const Nerova::FileOpenRequest&) { return CString(path); });
    Dlg dlg;
    dlg.m_bsCode.ID = m_thick;
    envcat::gui::DialogScript script;
    script.ExpectDialog(
        "construction browser",
        envcat::gui::RunModal(
            [&](wxDialog*)
            {
                script.ExpectMessage("计算书已保存到 " + path, Nerova::MessageIcon::Information);
                EXPECT_TRUE(dlg.GetNameGrid()->GetContextMenu().SendCommand(ID_QVMENU_SHEET));
                dlg.EndDialog(Nerova::IDCANCEL);
            }));
    dlg.DoModal();
    Nerova::SetFileOpenHandler(previous);
    std::string text;
    FILE* p = popen(("pdftotext '" + path + "' - 2>&1").c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::array<char, 4096> buf;
    for (std::size_t n; (n = std::fread(buf.data(), 1, buf.size(), p)) > 0;)
        text.append(buf.data(), n);
    pclose(p);
    EXPECT_NE(text.find("地点：测试市"), std::string::npos) << text;
    EXPECT_NE(text.find("限值 K ≤ 0.60，满足"), std::string::npos) << text;
    EXPECT_NE(text.find("测试-1 表2"), std::string::npos) << text;
}
} // namespace
