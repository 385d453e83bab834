// The source items of the two editors: shown from the source table, typed by hand and
// saved with the record, kept when the save is refused, and absent from a catalog
// made before the table.

#include "CQVBSDataAdmin.h"
#include "CQVRecordSource.h"
#include "CQVSolarAbsorptance.h"
#include "CQVThermalBridge.h"
#include "CQvUiBSInfoDlg.h"
#include "CQvUiStuffInfoDlg.h"
#include "CatalogBuilder.h"
#include "GuiInput.h"
#include "GuiTest.h"
#include "MaterialDlgTestUtil.h"
#include "MaterialGridCaptions.h"
#include "QvUiText.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/xrc/xmlres.h>

#include <functional>
#include <map>

namespace
{
using envcat::gui::DialogScript;
namespace gui = envcat::gui;

CQVRecordSource Read(const char* kind, int id)
{
    CQVRecordSource s;
    EXPECT_EQ(CQVRecordSource::Read(kind, id, s), 1);
    return s;
}

void Store(const char* kind, int id, const char* document, const char* edition, const char* note)
{
    ASSERT_EQ(CQVRecordSource::Store(CQVRecordSource(kind, id, document, edition, note)), 1);
}

// What the three items show.
std::vector<CString> Shown(CQvUiPropertyGrid* grid, const envcat::RecordSourceItems& items)
{
    return {grid->GetItemString(items.document), grid->GetItemString(items.edition),
            grid->GetItemString(items.note)};
}

class RecordSourceDlgTest : public envcat_test::MaterialDlgTest
{
protected:
    void SetUp() override
    {
        MaterialDlgTest::SetUp();
        envcat_test::CatalogBuilder b(Db());
        const int category = b.Category("外墙", 1);
        const int type = b.Type("砖墙", category);
        m_brick = b.Material("粘土砖", 0.81, 1800, 1.05);
        m_mortar = b.Material("水泥砂浆", 0.93, 1800, 1.05);
        m_wall = b.Code("240砖墙", type, std::to_string(m_brick), "240", "1.00");
        m_other = b.Code("370砖墙", type, std::to_string(m_brick), "370", "1.00");
        Store(CQVRecordSource::kMaterial, m_brick, "GB 50176-93 附表4.1", "", "");
        Store(CQVRecordSource::kConstruction, m_wall, "", "", "考题构造");
    }

    // Runs the material editor on a material; act runs inside its modal loop.
    // A message the editor shows while it opens comes first in the script.
    int EditMaterial(int mode, const CString& name,
                     const std::function<void(CQvUiStuffInfoDlg&)>& act,
                     const char* openingMessage = nullptr)
    {
        CQvUiStuffInfoDlg dlg;
        dlg.m_nMode = mode;
        dlg.m_timb = ReadMaterial(name);
        dlg.m_timbType = ReadType(dlg.m_timb.TTId);
        return Run(dlg, "material editor", act, openingMessage);
    }

    // Runs the construction editor on a construction, as the browser hands it over.
    int EditConstruction(int mode, int codeId, const std::function<void(CQvUiBSInfoDlg&)>& act)
    {
        CQvUiBSInfoDlg dlg;
        dlg.m_nMode = mode;
        dlg.m_bsCode.ReadData(codeId, nullptr);
        dlg.m_bsType.ReadData(dlg.m_bsCode.BSTId, nullptr);
        dlg.m_bsCategory.ReadData(dlg.m_bsType.BSDLId, nullptr);
        long id = codeId;
        CQVBSDataAdmin().GetBS(dlg.m_boundingStructure, id);
        dlg.m_crXs.Init();
        return Run(dlg, "construction editor", act);
    }

    // Runs the dialog modally; act runs inside its modal loop (with m_script the
    // run's script), and the dialog is cancelled afterwards if act left it open.
    template <class Dlg>
    int Run(Dlg& dlg, const char* what, const std::function<void(Dlg&)>& act,
            const char* openingMessage = nullptr)
    {
        DialogScript script;
        m_script = &script;
        if (openingMessage)
            script.ExpectMessage(openingMessage, Nerova::MessageIcon::Stop);
        script.ExpectDialog(what, gui::RunModal(
                                      [&](wxDialog*)
                                      {
                                          gui::ProcessInput();
                                          act(dlg);
                                          if (dlg.IsModal())
                                              dlg.EndDialog(Nerova::IDCANCEL);
                                      }));
        const int result = dlg.DoModal();
        m_script = nullptr;
        return result;
    }

    static void TypeInto(CQvUiPropertyGrid* grid, wxPGProperty* item, const char* text)
    {
        ASSERT_NE(item, nullptr);
        gui::ClickPropertyValue(grid, item);
        gui::TypeText(text);
    }

    DialogScript* m_script = nullptr;
    int m_brick = 0, m_mortar = 0, m_wall = 0, m_other = 0;
};

TEST_F(RecordSourceDlgTest, MaterialEditorShowsTypesAndSavesTheSource)
{
    std::vector<CString> shown;
    EXPECT_EQ(EditMaterial(CQvUiStuffInfoDlg::ModeModify, "粘土砖",
                           [&](CQvUiStuffInfoDlg& dlg)
                           {
                               const auto& items = dlg.GetSourceItems();
                               shown = Shown(dlg.GetGrid(), items);
                               TypeInto(dlg.GetGrid(), items.document, "GB 50176-2016 B.1");
                               TypeInto(dlg.GetGrid(), items.edition, " 2016 ");
                               // No Enter: OK commits the open edit.
                               gui::ClickButton(dlg.GetOKButton());
                           }),
              1);
    EXPECT_EQ(shown, (std::vector<CString>{"GB 50176-93 附表4.1", "", ""}));
    const CQVRecordSource saved = Read(CQVRecordSource::kMaterial, m_brick);
    EXPECT_EQ(saved.Document, "GB 50176-2016 B.1");
    EXPECT_EQ(saved.Edition, "2016") << "trimmed";
    EXPECT_EQ(saved.Note, "");

    // Emptying every item removes the source.
    EXPECT_EQ(EditMaterial(CQvUiStuffInfoDlg::ModeModify, "粘土砖",
                           [&](CQvUiStuffInfoDlg& dlg)
                           {
                               const auto& items = dlg.GetSourceItems();
                               for (wxPGProperty* item : {items.document, items.edition})
                               {
                                   gui::ClickPropertyValue(dlg.GetGrid(), item);
                                   gui::PressKey('A', wxMOD_CONTROL);
                                   gui::PressKey(WXK_DELETE);
                                   gui::PressEnter();
                               }
                               gui::ClickButton(dlg.GetOKButton());
                           }),
              1);
    EXPECT_TRUE(Read(CQVRecordSource::kMaterial, m_brick).IsEmpty());
    std::map<int, CQVRecordSource> all;
    ASSERT_EQ(CQVRecordSource::ReadAll(CQVRecordSource::kMaterial, all), 1);
    EXPECT_TRUE(all.empty());
}

TEST_F(RecordSourceDlgTest, AMaterialSaveThatIsRefusedWritesNoSource)
{
    EXPECT_EQ(EditMaterial(CQvUiStuffInfoDlg::ModeModify, "水泥砂浆",
                           [&](CQvUiStuffInfoDlg& dlg)
                           {
                               m_script->ExpectMessage(
                                   "该名称的材质已经存在！\r\n[测试] - [粘土砖]");
                               dlg.GetGrid()->SetItemString(
                                   dlg.GetGrid()->FindItem(envcat::material::kItemName), "粘土砖");
                               TypeInto(dlg.GetGrid(), dlg.GetSourceItems().note, "new");
                               gui::ClickButton(dlg.GetOKButton());
                           }),
              Nerova::IDCANCEL);
    EXPECT_TRUE(Read(CQVRecordSource::kMaterial, m_mortar).IsEmpty());
    EXPECT_EQ(Read(CQVRecordSource::kMaterial, m_brick).Document, "GB 50176-93 附表4.1");
}

TEST_F(RecordSourceDlgTest, ConstructionEditorSavesTheSourceByKeyboard)
{
    std::vector<CString> shown;
    EXPECT_EQ(EditConstruction(CQvUiBSInfoDlg::modeModify, m_wall,
                               [&](CQvUiBSInfoDlg& dlg)
                               {
                                   const auto& items = dlg.GetSourceItems();
                                   shown = Shown(dlg.GetGrid(), items);
                                   // From the name item down to the document: the
                                   // arrow keys move, a typed character opens the
                                   // editor, Enter commits.
                                   gui::ClickPropertyValue(dlg.GetGrid(), dlg.GetNameItem());
                                   gui::PressEnter();
                                   gui::PressKey(WXK_DOWN);
                                   gui::PressKey(WXK_DOWN);
                                   gui::TypeText("JGJ 26", false);
                                   gui::PressEnter();
                                   gui::ClickButton(XRCCTRL(dlg, "IDC_BTN_EXECUTE", wxButton));
                               }),
              1);
    EXPECT_EQ(shown, (std::vector<CString>{"", "", "考题构造"}));
    const CQVRecordSource saved = Read(CQVRecordSource::kConstruction, m_wall);
    EXPECT_EQ(saved.Document, "JGJ 26");
    EXPECT_EQ(saved.Note, "考题构造");
}

TEST_F(RecordSourceDlgTest, ConstructionEditorAddsWithTheSourceItStartedFrom)
{
    CString newName;
    EXPECT_EQ(EditConstruction(CQvUiBSInfoDlg::modeAdd, m_wall,
                               [&](CQvUiBSInfoDlg& dlg)
                               {
                                   dlg.GetGrid()->ChangePropertyValue(
                                       dlg.GetNameItem(), wxVariant(Nerova::ToWx("240砖墙B")));
                                   TypeInto(dlg.GetGrid(), dlg.GetSourceItems().edition, "2024");
                                   gui::ClickButton(XRCCTRL(dlg, "IDC_BTN_EXECUTE", wxButton));
                               }),
              1);
    const int added = CQVBSCode::HasBSCode("240砖墙B", nullptr);
    ASSERT_GT(added, 0);
    const CQVRecordSource saved = Read(CQVRecordSource::kConstruction, added);
    EXPECT_EQ(saved.Edition, "2024");
    EXPECT_EQ(saved.Note, "考题构造");
    // The construction it started from keeps its own.
    EXPECT_EQ(Read(CQVRecordSource::kConstruction, m_wall).Edition, "");

    // A name clash rolls the whole save back, the source with it.
    EXPECT_EQ(EditConstruction(CQvUiBSInfoDlg::modeModify, m_other,
                               [&](CQvUiBSInfoDlg& dlg)
                               {
                                   m_script->ExpectMessage(
                                       "该名称的围护结构已经存在！\r\n[砖墙] - [240砖墙]");
                                   dlg.GetGrid()->ChangePropertyValue(
                                       dlg.GetNameItem(), wxVariant(Nerova::ToWx("240砖墙")));
                                   TypeInto(dlg.GetGrid(), dlg.GetSourceItems().note, "x");
                                   gui::ClickButton(XRCCTRL(dlg, "IDC_BTN_EXECUTE", wxButton));
                               }),
              Nerova::IDCANCEL);
    EXPECT_TRUE(Read(CQVRecordSource::kConstruction, m_other).IsEmpty());
}

TEST_F(RecordSourceDlgTest, ACatalogWithoutTheTableShowsNoSource)
{
    ASSERT_EQ(Db()->RunSql(std::string("drop table ") + CQVRecordSource::GetTableName()), 1);
    bool materialItems = true, constructionItems = true;
    EXPECT_EQ(EditMaterial(CQvUiStuffInfoDlg::ModeModify, "粘土砖",
                           [&](CQvUiStuffInfoDlg& dlg)
                           {
                               materialItems = dlg.GetSourceItems().document ||
                                               dlg.GetGrid()->FindItem("标准或资料");
                               gui::ClickButton(dlg.GetOKButton());
                           }),
              1);
    EXPECT_EQ(EditConstruction(CQvUiBSInfoDlg::modeModify, m_wall,
                               [&](CQvUiBSInfoDlg& dlg)
                               {
                                   constructionItems = dlg.GetSourceItems().document ||
                                                       dlg.GetGrid()->FindItem("标准或资料");
                                   gui::ClickButton(XRCCTRL(dlg, "IDC_BTN_EXECUTE", wxButton));
                               }),
              1);
    EXPECT_FALSE(materialItems);
    EXPECT_FALSE(constructionItems);
    EXPECT_FALSE(CQVRecordSource::IsKept());
}

// A source that cannot be read is neither shown as empty nor saved as empty: the items
// are read-only, the material is saved and the stored source stays.
TEST_F(RecordSourceDlgTest, ASourceThatCannotBeReadIsNotOverwritten)
{
    const std::string table = CQVRecordSource::GetTableName();
    ASSERT_EQ(Db()->RunSql("alter table " + table + " rename column Note to Remark"), 1);
    bool readOnly = false;
    EXPECT_EQ(EditMaterial(
                  CQvUiStuffInfoDlg::ModeModify, "粘土砖",
                  [&](CQvUiStuffInfoDlg& dlg)
                  {
                      readOnly = dlg.GetSourceItems().document->HasFlag(wxPG_PROP_READONLY);
                      gui::ClickButton(dlg.GetOKButton());
                  },
                  Nerova::kDatabaseErrorText),
              1);
    EXPECT_TRUE(readOnly);
    ASSERT_EQ(Db()->RunSql("alter table " + table + " rename column Remark to Note"), 1);
    EXPECT_EQ(Read(CQVRecordSource::kMaterial, m_brick).Document, "GB 50176-93 附表4.1");
}

TEST_F(RecordSourceDlgTest, Screenshots)
{
    EditMaterial(CQvUiStuffInfoDlg::ModeModify, "粘土砖",
                 [&](CQvUiStuffInfoDlg& dlg)
                 { gui::SaveScreenshot(&dlg, "material-editor-source"); });
    EditConstruction(CQvUiBSInfoDlg::modeModify, m_wall,
                     [&](CQvUiBSInfoDlg& dlg)
                     { gui::SaveScreenshot(&dlg, "construction-editor-source"); });
}
} // namespace

namespace
{
// The editor's absorptance and bridges: shown from their tables, typed and saved with
// the construction; a bridge the editor cannot use is named, its item focused, and
// nothing is saved.
TEST_F(RecordSourceDlgTest, ConstructionEditorSavesAbsorptanceAndBridges)
{
    ThermalBridge eave;
    eave.Kind = "檐口";
    eave.Psi = 0.3;
    eave.LengthPerArea = 0.1;
    ASSERT_EQ(CQVThermalBridge::Store(m_wall, {eave}), 1);
    CString shownBridges, shownAbsorptance = "x";
    EXPECT_EQ(EditConstruction(CQvUiBSInfoDlg::modeModify, m_wall,
                               [&](CQvUiBSInfoDlg& dlg)
                               {
                                   const auto& items = dlg.GetEnvelopeItems();
                                   gui::SaveScreenshot(&dlg, "construction-editor-envelope");
                                   shownBridges = dlg.GetGrid()->GetItemString(items.bridges);
                                   shownAbsorptance =
                                       dlg.GetGrid()->GetItemString(items.absorptance);
                                   TypeInto(dlg.GetGrid(), items.absorptance, "0.65");
                                   // Enter keeps the value; the arrows go on to the
                                   // bridges, two items down, where typing opens its editor.
                                   gui::PressEnter();
                                   gui::PressKey(WXK_DOWN);
                                   gui::PressKey(WXK_DOWN);
                                   EXPECT_EQ(dlg.GetGrid()->GetSelection(), items.bridges);
                                   gui::TypeText("eave, 0.3, 0.1; slab, 0.45, 0.6, calc p3");
                                   gui::ClickButton(XRCCTRL(dlg, "IDC_BTN_EXECUTE", wxButton));
                               }),
              1);
    EXPECT_EQ(shownBridges, "檐口, 0.3, 0.1");
    EXPECT_EQ(shownAbsorptance, "");
    CQVSolarAbsorptance a;
    bool found = false;
    ASSERT_EQ(CQVSolarAbsorptance::Read(m_wall, a, found), 1);
    EXPECT_TRUE(found);
    EXPECT_EQ(a.Absorptance, 0.65);
    std::vector<ThermalBridge> bridges;
    ASSERT_EQ(CQVThermalBridge::Read(m_wall, bridges), 1);
    ASSERT_EQ(bridges.size(), 2u);
    EXPECT_EQ(bridges[1].Kind, "slab");
    EXPECT_EQ(bridges[1].LengthPerArea, 0.6);
    EXPECT_EQ(bridges[1].Source, "calc p3");

    // A zero length: named, and the stored bridges stay.
    EXPECT_EQ(EditConstruction(
                  CQvUiBSInfoDlg::modeModify, m_wall,
                  [&](CQvUiBSInfoDlg& dlg)
                  {
                      m_script->ExpectMessage("线性热桥：第 1 个热桥：单位面积的热桥长度须大于 0。",
                                              Nerova::MessageIcon::Exclamation);
                      TypeInto(dlg.GetGrid(), dlg.GetEnvelopeItems().bridges, "eave, 0.3, 0");
                      gui::ClickButton(XRCCTRL(dlg, "IDC_BTN_EXECUTE", wxButton));
                  }),
              Nerova::IDCANCEL);
    ASSERT_EQ(CQVThermalBridge::Read(m_wall, bridges), 1);
    EXPECT_EQ(bridges.size(), 2u);
}
} // namespace
