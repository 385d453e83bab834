// The material editor's vapour permeability, a thin sheet's resistance H and the allowed
// gain [Δw]: shown from our vapour table, typed and saved with the material, removed by
// clearing them, refused when they are not numbers (each with its own text), when a
// permeability and an H are both given, or [Δw] comes without a permeability.

#include "CQVTimberingVapour.h"
#include "CQvUiStuffInfoDlg.h"
#include "GuiInput.h"
#include "GuiTest.h"
#include "MaterialDlgTestUtil.h"
#include "MaterialGridCaptions.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
using envcat::gui::DialogScript;
namespace gui = envcat::gui;

// Empties an item's text with the keyboard, as a user clears it.
void ClearItem(CQvUiStuffInfoDlg& dlg, wxPGProperty* item)
{
    gui::ClickPropertyValue(dlg.GetGrid(), item);
    gui::PressKey(WXK_BACK);
    gui::TypeText("");
}

class StuffVapourTest : public envcat_test::MaterialDlgTest
{
protected:
    void SetUp() override
    {
        MaterialDlgTest::SetUp();
        m_concrete = AddType("混凝土");
        m_rc = AddMaterial(m_concrete, "钢筋混凝土", 2500, 1.74, 0.92);
        CQVTimberingVapour v;
        v.TimberingId = m_rc;
        v.Permeability = 1.58e-5;
        v.Source = "GB 50176-93 附表4.1";
        ASSERT_TRUE(CQVTimberingVapour::Store(v));
    }

    // Opens the editor on the reinforced concrete, runs act inside its modal loop.
    int Edit(const std::function<void(CQvUiStuffInfoDlg&, DialogScript&)>& act, std::string* shown)
    {
        CQvUiStuffInfoDlg dlg;
        dlg.m_nMode = CQvUiStuffInfoDlg::ModeModify;
        dlg.m_timbType = ReadType(m_concrete);
        dlg.m_timb = ReadMaterial("钢筋混凝土");
        DialogScript script;
        script.ExpectDialog("material editor",
                            gui::RunModal(
                                [&](wxDialog*)
                                {
                                    gui::ProcessInput();
                                    const auto& items = dlg.GetMaterialGrid();
                                    if (shown)
                                        *shown = dlg.GetGrid()->GetItemString(items.mu);
                                    act(dlg, script);
                                    if (dlg.IsModal())
                                        dlg.EndDialog(Nerova::IDCANCEL);
                                }));
        return dlg.DoModal();
    }

    std::map<int, CQVTimberingVapour> Row() const
    {
        std::map<int, CQVTimberingVapour> rows;
        EXPECT_TRUE(CQVTimberingVapour::ReadByIds({m_rc}, rows));
        return rows;
    }

    int m_concrete = 0, m_rc = 0;
};

TEST_F(StuffVapourTest, ShownTypedAndSavedWithTheMaterial)
{
    std::string shown;
    EXPECT_EQ(Edit(
                  [](CQvUiStuffInfoDlg& dlg, DialogScript&)
                  {
                      gui::ClickPropertyValue(dlg.GetGrid(), dlg.GetMaterialGrid().mu);
                      gui::TypeText("0.0000173");
                      gui::ClickButton(dlg.GetOKButton());
                  },
                  &shown),
              1);
    EXPECT_EQ(shown, "0.0000158");
    auto rows = Row();
    ASSERT_EQ(rows.count(m_rc), 1u);
    EXPECT_DOUBLE_EQ(rows[m_rc].Permeability, 1.73e-5);
    EXPECT_EQ(rows[m_rc].Source, "用户输入") << "a typed value is the user's";

    // Clearing the value removes the material's vapour data.
    EXPECT_EQ(Edit(
                  [](CQvUiStuffInfoDlg& dlg, DialogScript&)
                  {
                      ClearItem(dlg, dlg.GetMaterialGrid().mu);
                      gui::ClickButton(dlg.GetOKButton());
                  },
                  nullptr),
              1);
    EXPECT_EQ(Row().count(m_rc), 0u);
}

TEST_F(StuffVapourTest, TextThatIsNotANumberKeepsTheDialogOpenAndTheRow)
{
    for (const char* typed : {"-1", "0x1", "1e400", "nan"})
    {
        SCOPED_TRACE(typed);
        bool open = false;
        Edit(
            [&](CQvUiStuffInfoDlg& dlg, DialogScript& script)
            {
                script.ExpectMessage(
                    "蒸汽渗透系数应为不小于 0 的数（g/(m·h·Pa)），无数据时请留空！",
                    Nerova::MessageIcon::Exclamation);
                gui::ClickPropertyValue(dlg.GetGrid(), dlg.GetMaterialGrid().mu);
                gui::TypeText(typed);
                gui::ClickButton(dlg.GetOKButton());
                open = dlg.IsModal();
            },
            nullptr);
        EXPECT_TRUE(open);
        auto rows = Row();
        ASSERT_EQ(rows.count(m_rc), 1u);
        EXPECT_DOUBLE_EQ(rows[m_rc].Permeability, 1.58e-5);
    }
}
TEST_F(StuffVapourTest, AllowedGainIsTypedSavedClearedAndRefusedWithItsOwnText)
{
    // Typed with the keyboard: the insulation's [Δw] is saved with the permeability.
    EXPECT_EQ(Edit(
                  [](CQvUiStuffInfoDlg& dlg, DialogScript&)
                  {
                      gui::ClickPropertyValue(dlg.GetGrid(), dlg.GetMaterialGrid().maxGain);
                      gui::TypeText("4");
                      gui::PressEnter();
                      gui::ClickButton(dlg.GetOKButton());
                  },
                  nullptr),
              1);
    auto rows = Row();
    ASSERT_EQ(rows.count(m_rc), 1u);
    EXPECT_EQ(rows[m_rc].MaxGain, 4.0);
    EXPECT_DOUBLE_EQ(rows[m_rc].Permeability, 1.58e-5);

    struct Case
    {
        const char* gain;
        bool clearMu;
        const char* message;
    };
    const Case refused[] = {
        {"0", false, envcat::material::kMaxGainRefusedText},
        {"abc", false, envcat::material::kMaxGainRefusedText},
        {"5", true, envcat::material::kMaxGainWithoutMuText},
    };
    for (const Case& c : refused)
    {
        bool open = false;
        Edit(
            [&](CQvUiStuffInfoDlg& dlg, DialogScript& script)
            {
                EXPECT_EQ(dlg.GetGrid()->GetItemString(dlg.GetMaterialGrid().maxGain),
                          CString("4"));
                script.ExpectMessage(c.message, Nerova::MessageIcon::Exclamation);
                if (c.clearMu)
                {
                    ClearItem(dlg, dlg.GetMaterialGrid().mu);
                }
                gui::ClickPropertyValue(dlg.GetGrid(), dlg.GetMaterialGrid().maxGain);
                gui::TypeText(c.gain);
                gui::ClickButton(dlg.GetOKButton());
                open = dlg.IsModal();
            },
            nullptr);
        EXPECT_TRUE(open) << c.gain;
        EXPECT_EQ(Row()[m_rc].MaxGain, 4.0) << c.gain;
    }

    // Cleared: no insulation any more, the permeability stays.
    EXPECT_EQ(Edit(
                  [](CQvUiStuffInfoDlg& dlg, DialogScript&)
                  {
                      ClearItem(dlg, dlg.GetMaterialGrid().maxGain);
                      gui::ClickButton(dlg.GetOKButton());
                  },
                  nullptr),
              1);
    rows = Row();
    ASSERT_EQ(rows.count(m_rc), 1u);
    EXPECT_TRUE(std::isnan(rows[m_rc].MaxGain));
}

TEST_F(StuffVapourTest, AThinSheetsHIsTypedInPlaceOfThePermeabilityAndBothAreRefused)
{
    // The permeability cleared and the sheet's H typed: saved as a thin sheet.
    EXPECT_EQ(Edit(
                  [](CQvUiStuffInfoDlg& dlg, DialogScript&)
                  {
                      ClearItem(dlg, dlg.GetMaterialGrid().mu);
                      gui::ClickPropertyValue(dlg.GetGrid(), dlg.GetMaterialGrid().sheetH);
                      gui::TypeText("1107");
                      gui::PressEnter();
                      gui::ClickButton(dlg.GetOKButton());
                  },
                  nullptr),
              1);
    auto rows = Row();
    ASSERT_EQ(rows.count(m_rc), 1u);
    EXPECT_TRUE(rows[m_rc].IsThinSheet());
    EXPECT_EQ(rows[m_rc].Resistance, 1107.0);
    EXPECT_EQ(rows[m_rc].Permeability, 0.0);
    EXPECT_EQ(rows[m_rc].Source, "用户输入");

    struct Case
    {
        const char* item; // "mu" or "h": where the text is typed
        const char* text;
        const char* message;
    };
    const Case refused[] = {
        {"mu", "0.0000158", envcat::material::kMuAndSheetHText},
        {"h", "0", envcat::material::kSheetHRefusedText},
        {"h", "-3", envcat::material::kSheetHRefusedText},
        {"h", "abc", envcat::material::kSheetHRefusedText},
    };
    for (const Case& c : refused)
    {
        SCOPED_TRACE(c.text);
        bool open = false;
        std::string shown;
        Edit(
            [&](CQvUiStuffInfoDlg& dlg, DialogScript& script)
            {
                EXPECT_EQ(dlg.GetGrid()->GetItemString(dlg.GetMaterialGrid().sheetH),
                          CString("1107"));
                script.ExpectMessage(c.message, Nerova::MessageIcon::Exclamation);
                gui::ClickPropertyValue(dlg.GetGrid(), std::string(c.item) == "mu"
                                                           ? dlg.GetMaterialGrid().mu
                                                           : dlg.GetMaterialGrid().sheetH);
                gui::TypeText(c.text);
                gui::ClickButton(dlg.GetOKButton());
                open = dlg.IsModal();
            },
            &shown);
        EXPECT_EQ(shown, "") << "a thin sheet shows no permeability";
        EXPECT_TRUE(open);
        rows = Row();
        ASSERT_EQ(rows.count(m_rc), 1u);
        EXPECT_EQ(rows[m_rc].Resistance, 1107.0);
    }
}
} // namespace
