// The material editor: titles, refusals, the save rules of add and modify, and what
// m_bCatalogChanged reports after a save that stopped half-way.

#include "CQvUiStuffInfoDlg.h"
#include "GuiInput.h"
#include "GuiTest.h"
#include "MaterialDlgTestUtil.h"
#include "MaterialGridCaptions.h"
#include "QvUiText.h"

#include <wx/button.h>

namespace
{
using envcat::gui::DialogScript;
using envcat::gui::RunModal;
using namespace envcat::material;
using Nerova::MessageIcon;

// What the user types into the editor's grid before pressing OK.
struct Entry
{
    CString type;
    CString name;
    double gmd = 0, drXs = 0, bRr = 0;
};

class StuffInfoDlgTest : public envcat_test::MaterialDlgTest
{
protected:
    void SetUp() override
    {
        MaterialDlgTest::SetUp();
        m_concrete = AddType("混凝土");
        m_mortar = AddType("砂浆");
        m_rc = AddMaterial(m_concrete, "钢筋混凝土", 2500, 1.74, 0.92);
        m_cement = AddMaterial(m_mortar, "水泥砂浆", 1800, 0.93, 1.05);
    }

    // Types the entry into the grid as a user does (the type item through its editor, so
    // its binding writes the record) and presses OK.
    static void TypeAndPressOK(CQvUiStuffInfoDlg& dlg, const Entry& e)
    {
        CQvUiPropertyGrid* grid = dlg.GetGrid();
        grid->ChangePropertyValue(grid->FindItem(kItemType), wxVariant(Nerova::ToWx(e.type)));
        grid->SetItemString(grid->FindItem(kItemName), e.name);
        grid->SetItemNumber(grid->FindItem(kItemGMD), e.gmd);
        grid->SetItemNumber(grid->FindItem(kItemDrXs), e.drXs);
        grid->SetItemNumber(grid->FindItem(kItemBRr), e.bRr);
        envcat_test::Click(dlg.GetOKButton());
    }

    // Sets the editor up to change the reinforced concrete of the concrete type.
    void EditReinforcedConcrete(CQvUiStuffInfoDlg& dlg) const
    {
        dlg.m_nMode = CQvUiStuffInfoDlg::ModeModify;
        dlg.m_timbType = ReadType(m_concrete);
        dlg.m_timb = ReadMaterial("钢筋混凝土");
    }

    // Runs the editor; `act` runs inside its modal loop and the dialog is cancelled
    // afterwards if `act` left it open.
    static int Run(CQvUiStuffInfoDlg& dlg, DialogScript& script, const std::function<void()>& act)
    {
        script.ExpectDialog("material editor", RunModal(
                                                   [&dlg, act](wxDialog*)
                                                   {
                                                       act();
                                                       if (dlg.IsModal())
                                                           dlg.EndDialog(Nerova::IDCANCEL);
                                                   }));
        return dlg.DoModal();
    }

    int m_concrete = 0, m_mortar = 0, m_rc = 0, m_cement = 0;
};

TEST_F(StuffInfoDlgTest, AddWithNewTypeInsertsTypeThenTrimmedMaterial)
{
    CQvUiStuffInfoDlg dlg;
    dlg.m_nMode = CQvUiStuffInfoDlg::ModeAdd;
    DialogScript script;
    CString title, okLabel;
    const int result =
        Run(dlg, script,
            [&]
            {
                title = dlg.GetWindowText();
                okLabel = Nerova::FromWx(dlg.GetOKButton()->GetLabel());
                TypeAndPressOK(dlg, {"  保温材料 ", "\t挤塑聚苯板 ", 35, 0.03, 1.38});
            });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(title, CString("添加材质信息"));
    EXPECT_EQ(okLabel, CString("添加"));
    EXPECT_EQ(dlg.m_bCatalogChanged, 1);
    const int typeId = CQVTimberingType::HasTimberingType("保温材料");
    ASSERT_GT(typeId, 0);
    EXPECT_EQ(dlg.m_timbType.ID, typeId);
    EXPECT_EQ(dlg.m_timbType.Name, CString("保温材料"));
    const CQVTimbering saved = ReadMaterial("挤塑聚苯板");
    ASSERT_GT(saved.ID, 0);
    EXPECT_EQ(saved.TTId, typeId);
    EXPECT_DOUBLE_EQ(saved.GetGMD(), 35);
    EXPECT_DOUBLE_EQ(saved.GetDrXs(), 0.03);
    EXPECT_DOUBLE_EQ(saved.GetBRr(), 1.38);
    EXPECT_EQ(dlg.m_timb.ID, saved.ID);
    EXPECT_EQ(dlg.m_timb.GetStuffName(), CString("挤塑聚苯板"));
}

TEST_F(StuffInfoDlgTest, AddToExistingTypeTakesItsId)
{
    CQvUiStuffInfoDlg dlg;
    dlg.m_nMode = CQvUiStuffInfoDlg::ModeAdd;
    DialogScript script;
    EXPECT_EQ(Run(dlg, script,
                  [&] {
                      TypeAndPressOK(dlg, {"砂浆", "石灰砂浆", 1600, 0.81, 1.05});
                  }),
              1);
    EXPECT_EQ(ReadMaterial("石灰砂浆").TTId, m_mortar);
    EXPECT_EQ(CQVTimberingType::HasTimberingType("砂浆"), m_mortar);
}

// A name taken in another type is refused with that type in the message; a type added
// on the way stays, and m_bCatalogChanged says so although the user then cancels.
TEST_F(StuffInfoDlgTest, AddOfTakenNameNamesTheOtherTypeAndKeepsANewType)
{
    struct Case
    {
        CString type;
        int changed;
    };
    for (const Case& c : {Case{"砂浆", 0}, Case{"新类型", 1}})
    {
        SCOPED_TRACE(c.type);
        CQvUiStuffInfoDlg dlg;
        dlg.m_nMode = CQvUiStuffInfoDlg::ModeAdd;
        DialogScript script;
        wxPGProperty* selected = nullptr;
        const int result =
            Run(dlg, script,
                [&]
                {
                    script.ExpectMessage("该名称的材质已经存在！\r\n[混凝土] - [钢筋混凝土]",
                                         MessageIcon::Exclamation);
                    TypeAndPressOK(dlg, {c.type, "钢筋混凝土", 1, 2, 3});
                    selected = dlg.GetGrid()->GetSelection();
                });
        EXPECT_EQ(result, 2);
        EXPECT_EQ(dlg.m_bCatalogChanged, c.changed);
        EXPECT_EQ(selected, dlg.GetGrid()->FindItem(kItemName));
        EXPECT_GT(CQVTimberingType::HasTimberingType(c.type.c_str()), 0);
        const CQVTimbering existing = ReadMaterial("钢筋混凝土");
        EXPECT_EQ(existing.TTId, m_concrete);
        EXPECT_DOUBLE_EQ(existing.GetGMD(), 2500);
    }
}

TEST_F(StuffInfoDlgTest, BlankNamesAreRefusedAndTheItemSelected)
{
    struct Case
    {
        Entry entry;
        CString message;
        const char* item;
    };
    const Case cases[] = {
        {{"   ", "新材质"}, "请输入材质的类型！", kItemType},
        {{"", "新材质"}, "请输入材质的类型！", kItemType},
        {{"混凝土", " \t "}, "请输入材质的名称！", kItemName},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        for (int mode : {CQvUiStuffInfoDlg::ModeAdd, CQvUiStuffInfoDlg::ModeModify})
        {
            CQvUiStuffInfoDlg dlg;
            dlg.m_nMode = mode;
            if (mode == CQvUiStuffInfoDlg::ModeModify)
                EditReinforcedConcrete(dlg);
            DialogScript script;
            wxPGProperty* selected = nullptr;
            const int result = Run(dlg, script,
                                   [&]
                                   {
                                       script.ExpectMessage(c.message, MessageIcon::Exclamation);
                                       TypeAndPressOK(dlg, c.entry);
                                       selected = dlg.GetGrid()->GetSelection();
                                   });
            EXPECT_EQ(result, 2);
            EXPECT_EQ(dlg.m_bCatalogChanged, 0);
            EXPECT_EQ(selected, dlg.GetGrid()->FindItem(c.item));
        }
    }
    EXPECT_EQ(CQVTimbering::HasTimbering("新材质"), 0);
    EXPECT_EQ(ReadMaterial("钢筋混凝土").TTId, m_concrete);
    EXPECT_DOUBLE_EQ(ReadMaterial("钢筋混凝土").GetGMD(), 2500);
}

// A value of 0 or below is no material (the calculator divides by it): refused before
// anything is written, in both modes, with the item named, selected and focused. In add
// mode the new type is not inserted either.
TEST_F(StuffInfoDlgTest, ValuesThatAreNotGreaterThanZeroAreRefusedBeforeAnyWrite)
{
    struct Case
    {
        Entry entry;
        const char* item;
    };
    const Case cases[] = {
        {{"新类型", "新材质", 0, 1.74, 0.92}, kItemGMD},
        {{"新类型", "新材质", 2500, 0, 0.92}, kItemDrXs},
        {{"新类型", "新材质", 2500, -0.5, 0.92}, kItemDrXs},
        {{"新类型", "新材质", 2500, 1.74, -1}, kItemBRr},
        {{"新类型", "新材质", -2500, 0, 0}, kItemGMD}, // the first bad item in grid order
    };
    for (const Case& c : cases)
    {
        for (int mode : {CQvUiStuffInfoDlg::ModeAdd, CQvUiStuffInfoDlg::ModeModify})
        {
            SCOPED_TRACE(std::string(c.item) +
                         (mode == CQvUiStuffInfoDlg::ModeAdd ? " add" : " modify"));
            CQvUiStuffInfoDlg dlg;
            dlg.m_nMode = mode;
            if (mode == CQvUiStuffInfoDlg::ModeModify)
                EditReinforcedConcrete(dlg);
            DialogScript script;
            wxPGProperty* selected = nullptr;
            bool gridFocused = false;
            const int result =
                Run(dlg, script,
                    [&]
                    {
                        script.ExpectMessage(CString("请输入大于 0 的") + c.item + "！",
                                             MessageIcon::Exclamation);
                        TypeAndPressOK(dlg, c.entry);
                        selected = dlg.GetGrid()->GetSelection();
                        envcat::gui::ProcessInput();
                        for (wxWindow* w = wxWindow::FindFocus(); w; w = w->GetParent())
                            gridFocused = gridFocused || w == dlg.GetGrid();
                    });
            EXPECT_EQ(result, 2);
            EXPECT_EQ(dlg.m_bCatalogChanged, 0);
            EXPECT_EQ(selected, dlg.GetGrid()->FindItem(c.item));
            EXPECT_TRUE(gridFocused);
        }
    }
    EXPECT_EQ(CQVTimberingType::HasTimberingType("新类型"), 0) << "no type written";
    EXPECT_EQ(CQVTimbering::HasTimbering("新材质"), 0);
    EXPECT_EQ(ReadType(m_concrete).Name, CString("混凝土"));
    const CQVTimbering rc = ReadMaterial("钢筋混凝土");
    EXPECT_DOUBLE_EQ(rc.GetGMD(), 2500);
    EXPECT_DOUBLE_EQ(rc.GetDrXs(), 1.74);
    EXPECT_DOUBLE_EQ(rc.GetBRr(), 0.92);
}

// The same refusal as the user meets it: a 0 typed into the conductivity, then OK.
TEST_F(StuffInfoDlgTest, TypedZeroConductivityIsRefusedWithTheItemSelected)
{
    namespace gui = envcat::gui;
    CQvUiStuffInfoDlg dlg;
    EditReinforcedConcrete(dlg);
    DialogScript script;
    wxPGProperty* selected = nullptr;
    Run(dlg, script,
        [&]
        {
            script.ExpectMessage("请输入大于 0 的导热系数(W/m*K)！", MessageIcon::Exclamation);
            gui::ClickPropertyValue(dlg.GetGrid(), dlg.GetMaterialGrid().drXs);
            gui::TypeText("0");
            gui::ClickButton(dlg.GetOKButton());
            selected = dlg.GetGrid()->GetSelection();
        });
    EXPECT_EQ(selected, dlg.GetMaterialGrid().drXs);
    EXPECT_EQ(dlg.m_bCatalogChanged, 0);
    EXPECT_DOUBLE_EQ(ReadMaterial("钢筋混凝土").GetDrXs(), 1.74);
}

TEST_F(StuffInfoDlgTest, ModifyToAnExistingTypeMovesTheMaterial)
{
    CQvUiStuffInfoDlg dlg;
    EditReinforcedConcrete(dlg);
    DialogScript script;
    CString title, okLabel, shownDrXs;
    const int result =
        Run(dlg, script,
            [&]
            {
                title = dlg.GetWindowText();
                okLabel = Nerova::FromWx(dlg.GetOKButton()->GetLabel());
                shownDrXs = dlg.GetGrid()->GetDisplayedText(dlg.GetGrid()->FindItem(kItemDrXs));
                TypeAndPressOK(dlg, {"砂浆", " 钢筋混凝土 ", 2400, 1.5, 0.9});
            });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(title, CString("修改:[混凝土]/[钢筋混凝土]"));
    EXPECT_EQ(okLabel, CString("修改"));
    EXPECT_EQ(shownDrXs, CString("1.740"));
    EXPECT_EQ(dlg.m_bCatalogChanged, 1);
    EXPECT_EQ(dlg.m_timbType.ID, m_mortar);
    const CQVTimbering saved = ReadMaterial("钢筋混凝土");
    EXPECT_EQ(saved.ID, m_rc);
    EXPECT_EQ(saved.TTId, m_mortar);
    EXPECT_DOUBLE_EQ(saved.GetGMD(), 2400);
    EXPECT_DOUBLE_EQ(saved.GetDrXs(), 1.5);
    EXPECT_EQ(ReadType(m_concrete).Name, CString("混凝土")); // the old type keeps its name
}

TEST_F(StuffInfoDlgTest, ModifyWithAFreeTypeNameRenamesTheType)
{
    CQvUiStuffInfoDlg dlg;
    EditReinforcedConcrete(dlg);
    DialogScript script;
    EXPECT_EQ(Run(dlg, script,
                  [&] {
                      TypeAndPressOK(dlg, {"普通混凝土", "钢筋混凝土", 2500, 1.74, 0.92});
                  }),
              1);
    EXPECT_EQ(ReadType(m_concrete).Name, CString("普通混凝土"));
    EXPECT_EQ(ReadMaterial("钢筋混凝土").TTId, m_concrete);
}

// A taken material name: refused, the other material's type named, both records back
// as they were when the save began. The type was already updated (renamed, or written unchanged)
// and stays so; m_bCatalogChanged reports it although the user then cancels.
TEST_F(StuffInfoDlgTest, ModifyToATakenNameRestoresBothRecords)
{
    struct Case
    {
        CString type;
        int changed;
        CString typeRowAfter;
    };
    for (const Case& c : {Case{"混凝土", 1, "混凝土"}, Case{"改名混凝土", 1, "改名混凝土"}})
    {
        SCOPED_TRACE(c.type);
        CQvUiStuffInfoDlg dlg;
        EditReinforcedConcrete(dlg);
        DialogScript script;
        CQVTimberingType typeAfterOK;
        CQVTimbering timbAfterOK;
        const int result =
            Run(dlg, script,
                [&]
                {
                    script.ExpectMessage("该名称的材质已经存在！\r\n[砂浆] - [水泥砂浆]",
                                         MessageIcon::Exclamation);
                    TypeAndPressOK(dlg, {c.type, "水泥砂浆", 1, 2, 3});
                    typeAfterOK = dlg.m_timbType;
                    timbAfterOK = dlg.m_timb;
                });
        EXPECT_EQ(result, 2);
        EXPECT_EQ(dlg.m_bCatalogChanged, c.changed);
        EXPECT_EQ(typeAfterOK.ID, m_concrete);
        EXPECT_EQ(typeAfterOK.Name, c.type); // the record as it was when OK was pressed
        // Back to its own row (not the other material's), with the user's entries.
        EXPECT_EQ(timbAfterOK.ID, m_rc);
        EXPECT_EQ(timbAfterOK.GetStuffName(), CString("水泥砂浆"));
        EXPECT_EQ(timbAfterOK.TTId, m_concrete);
        EXPECT_EQ(ReadType(m_concrete).Name, c.typeRowAfter);
        const CQVTimbering rc = ReadMaterial("钢筋混凝土");
        EXPECT_EQ(rc.ID, m_rc);
        EXPECT_DOUBLE_EQ(rc.GetGMD(), 2500);
        const CQVTimbering cement = ReadMaterial("水泥砂浆");
        EXPECT_EQ(cement.ID, m_cement);
        EXPECT_EQ(cement.TTId, m_mortar);
        EXPECT_DOUBLE_EQ(cement.GetGMD(), 1800);
        // Put the type's name back for the next case.
        CQVTimberingType restore = ReadType(m_concrete);
        restore.Name = "混凝土";
        restore.UpdateData(restore.ID, nullptr);
    }
}

TEST_F(StuffInfoDlgTest, ModifyWithoutChangeClosesAsChanged)
{
    CQvUiStuffInfoDlg dlg;
    EditReinforcedConcrete(dlg);
    DialogScript script;
    EXPECT_EQ(Run(dlg, script,
                  [&] {
                      TypeAndPressOK(dlg, {"混凝土", "钢筋混凝土", 2500, 1.74, 0.92});
                  }),
              1);
    EXPECT_EQ(dlg.m_bCatalogChanged, 1);
    EXPECT_EQ(ReadMaterial("钢筋混凝土").ID, m_rc);
}

TEST_F(StuffInfoDlgTest, Screenshot)
{
    CQvUiStuffInfoDlg dlg;
    EditReinforcedConcrete(dlg);
    DialogScript script;
    std::string shot;
    Run(dlg, script, [&] { shot = envcat::gui::SaveScreenshot(&dlg, "CQvUiStuffInfoDlg"); });
    EXPECT_FALSE(shot.empty());
}

// Typed as a user types: a click into the item, the text, then a click on the button,
// with no Enter in between. The typed value must reach the database.
TEST_F(StuffInfoDlgTest, TypedValuesReachTheDatabaseWithoutEnter)
{
    namespace gui = envcat::gui;
    {
        CQvUiStuffInfoDlg dlg;
        EditReinforcedConcrete(dlg);
        DialogScript script;
        EXPECT_EQ(Run(dlg, script,
                      [&]
                      {
                          gui::ClickPropertyValue(dlg.GetGrid(), dlg.GetMaterialGrid().gmd);
                          gui::TypeText("25");
                          gui::ClickButton(dlg.GetOKButton()); // "修改"
                      }),
                  1);
        EXPECT_DOUBLE_EQ(ReadMaterial("钢筋混凝土").GetGMD(), 25);
    }
    {
        CQvUiStuffInfoDlg dlg;
        dlg.m_nMode = CQvUiStuffInfoDlg::ModeAdd;
        dlg.m_timbType = ReadType(m_mortar);
        DialogScript script;
        EXPECT_EQ(Run(dlg, script,
                      [&]
                      {
                          const auto& items = dlg.GetMaterialGrid();
                          gui::ClickPropertyValue(dlg.GetGrid(), items.name);
                          gui::TypeText("M7.5");
                          gui::ClickPropertyValue(dlg.GetGrid(), items.gmd);
                          gui::TypeText("1600");
                          gui::ClickPropertyValue(dlg.GetGrid(), items.drXs);
                          gui::TypeText("0.81");
                          gui::ClickPropertyValue(dlg.GetGrid(), items.bRr);
                          gui::TypeText("1.05");
                          gui::ClickButton(dlg.GetOKButton()); // "添加"
                      }),
                  1);
        const CQVTimbering saved = ReadMaterial("M7.5");
        ASSERT_GT(saved.ID, 0) << "the typed name was lost";
        EXPECT_EQ(saved.TTId, m_mortar);
        EXPECT_DOUBLE_EQ(saved.GetDrXs(), 0.81);
    }
}

TEST_F(StuffInfoDlgTest, TypedTextThatIsNotANumberKeepsTheDialogOpen)
{
    CQvUiStuffInfoDlg dlg;
    EditReinforcedConcrete(dlg);
    DialogScript script;
    bool stillOpen = false;
    Run(dlg, script,
        [&]
        {
            script.ExpectMessage(std::string(kItemBRr) + "：请输入一个数。", MessageIcon::Plain);
            envcat::gui::ClickPropertyValue(dlg.GetGrid(), dlg.GetMaterialGrid().bRr);
            envcat::gui::TypeText("0.9-");
            envcat::gui::ClickButton(dlg.GetOKButton());
            stillOpen = dlg.IsModal();
        });
    EXPECT_TRUE(stillOpen);
    EXPECT_DOUBLE_EQ(ReadMaterial("钢筋混凝土").GetBRr(), 0.92) << "nothing saved";
}

// Keyboard only, as the user did it: the arrow keys walk the grid, digits are
// typed on the selected item without opening its editor first, Enter commits each
// value and must not press the default button; only the click on OK saves.
TEST_F(StuffInfoDlgTest, TypingOnASelectedItemEditsItAndEnterCommitsIt)
{
    namespace gui = envcat::gui;
    CQvUiStuffInfoDlg dlg;
    EditReinforcedConcrete(dlg);
    DialogScript script;
    struct Step
    {
        const char* caption;
        const char* typed;
    };
    const Step steps[] = {{kItemGMD, "1600"}, {kItemDrXs, "0.81"}, {kItemBRr, "1.05"}};
    std::vector<double> afterEnter;
    std::vector<bool> openAfterEnter;
    const int result = Run(dlg, script,
                           [&]
                           {
                               CQvUiPropertyGrid* grid = dlg.GetGrid();
                               // Start on the name item, then leave its editor for the grid with
                               // the keys.
                               gui::ClickPropertyValue(grid, dlg.GetMaterialGrid().name);
                               for (const Step& step : steps)
                               {
                                   wxPGProperty* target = grid->FindItem(step.caption);
                                   for (int i = 0; i < 4 && grid->GetSelection() != target; ++i)
                                       gui::PressKey(WXK_DOWN);
                                   ASSERT_EQ(grid->GetSelection(), target) << step.caption;
                                   gui::TypeText(step.typed, false);
                                   gui::PressEnter();
                                   afterEnter.push_back(grid->GetItemNumber(target));
                                   openAfterEnter.push_back(dlg.IsModal());
                               }
                               gui::ClickButton(dlg.GetOKButton());
                           });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(afterEnter, (std::vector<double>{1600, 0.81, 1.05}));
    EXPECT_EQ(openAfterEnter, (std::vector<bool>{true, true, true}))
        << "Enter in an item pressed the default button";
    const CQVTimbering saved = ReadMaterial("钢筋混凝土");
    EXPECT_DOUBLE_EQ(saved.GetGMD(), 1600);
    EXPECT_DOUBLE_EQ(saved.GetDrXs(), 0.81);
    EXPECT_DOUBLE_EQ(saved.GetBRr(), 1.05);
}
} // namespace
