// The editors against another user's change, through real input: a second connection
// changes or deletes the record while the editor is open, the user types and saves, and
// answers the question box; and the editors on a read-only catalog.

#include "CQVBSDataAdmin.h"
#include "CQVDBGlobalSetting.h"
#include "CQvUiBSInfoDlg.h"
#include "CQvUiBSListDlg.h"
#include "CQvUiStuffInfoDlg.h"
#include "CQvUiStuffListDlg.h"
#include "CatalogBuilder.h"
#include "CatalogHistory.h"
#include "CatalogTestDb.h"
#include "DialogResources.h"
#include "DisplayText.h"
#include "EditConflictQuestions.h"
#include "GuiInput.h"
#include "GuiTest.h"
#include "QVMessage.h"
#include "QvUiText.h"

#include <gtest/gtest.h>
#include <wx/button.h>

#include <chrono>
#include <thread>

namespace
{
using envcat::gui::DialogScript;
using envcat::gui::RunModal;
using Nerova::MessageButtons;
using Nerova::MessageIcon;

const char* const kOverwrite =
    "要用您的修改覆盖对方的修改吗？\r\n选择“确定”覆盖，选择“取消”保留对方的版本。";

class EditConflictDlgTest : public envcat_test::CatalogDbTest
{
protected:
    void SetUp() override
    {
        CatalogDbTest::SetUp();
        envcat_test::CatalogBuilder b(Db());
        m_category = b.Category("外墙", 1);
        m_type = b.Type("砖墙", m_category);
        m_brick = b.Material("粘土砖", 0.81, 1800, 1.05);
        m_mortar = b.Material("水泥砂浆", 0.93, 1800, 1.05); // used by no construction
        m_wall = b.Code("240砖墙", m_type, std::to_string(m_brick), "240", "1.00");
        ASSERT_EQ(m_b.Open(Uri()), 1) << m_b.GetLastError();
    }
    void TearDown() override
    {
        m_b.Close();
        CatalogDbTest::TearDown();
    }

    // The construction editor on the wall, as the browser hands it over.
    void Load(CQvUiBSInfoDlg& dlg, int mode)
    {
        dlg.m_nMode = mode;
        dlg.m_bsCode.ReadData(m_wall, nullptr);
        dlg.m_bsType.ReadData(dlg.m_bsCode.BSTId, nullptr);
        dlg.m_bsCategory.ReadData(dlg.m_bsType.BSDLId, nullptr);
        long id = m_wall;
        CQVBSDataAdmin().GetBS(dlg.m_boundingStructure, id);
        dlg.m_crXs.Init();
    }

    template <class Dlg>
    static int Run(Dlg& dlg, DialogScript& script, const std::function<void()>& act)
    {
        script.ExpectDialog("editor", RunModal(
                                          [&dlg, act](wxDialog*)
                                          {
                                              envcat::gui::ProcessInput();
                                              act();
                                              if (dlg.IsModal())
                                                  dlg.EndDialog(Nerova::IDCANCEL);
                                          }));
        return dlg.DoModal();
    }

    // The editor a browser opens: act gets it once its first events are handled.
    template <class Editor>
    static DialogScript::DialogHandler RunEditor(const std::function<void(Editor&)>& act)
    {
        return RunModal(
            [act](wxDialog* d)
            {
                auto* editor = dynamic_cast<Editor*>(d);
                ASSERT_NE(editor, nullptr);
                envcat::gui::ProcessInput();
                act(*editor);
            });
    }

    // B, another user, sets the wall's thickness.
    void ChangeWallOnB(const char* thick)
    {
        CQVBoundingStructure bs;
        bs.BSCId = m_wall;
        ASSERT_EQ(bs.IsExist(&m_b), Nerova::DBStatusExist);
        ASSERT_EQ(bs.ReadData(bs.ID, &m_b), 1);
        bs.HouDuS = thick;
        ASSERT_EQ(bs.AddOrUpdate(&m_b), Nerova::DBStatusUpdated) << m_b.GetLastError();
    }

    // The question the user gets after the last change of the record.
    CString Question(const char* what, const char* subject, int id, envcat::EditConflictKind kind,
                     const CString& question)
    {
        std::vector<Nerova::HistoryEntry> h;
        EXPECT_EQ(Nerova::ReadHistory(Db(), {subject, id, ""}, h), 1);
        envcat::ChangeAuthor by;
        if (!h.empty())
        {
            by.Known = true;
            by.DbUser = h.back().DbUser;
            by.OsUser = h.back().OsUser;
            by.ChangedAt = h.back().ChangedAt;
        }
        return envcat::ConflictText(what, kind, by, question);
    }

    CString StoredThickness()
    {
        CQVBoundingStructure bs;
        long id = m_wall;
        CQVBSDataAdmin().GetBS(bs, id);
        return bs.HouDuS;
    }

    CQVContextResourceOverride m_resources{Nerova::GetDialogsResourceModule()};
    Tavrel::CADODatabase m_b;
    int m_category = 0, m_type = 0, m_brick = 0, m_mortar = 0, m_wall = 0;
};

// Cancel (the default) keeps B's version: the editor stays open and shows it; the next
// save writes over that version without asking: the history holds B's change and then
// the user's.
TEST_F(EditConflictDlgTest, TheConstructionEditorAsksBeforeOverwritingAnotherUsersChange)
{
    CQvUiBSInfoDlg dlg;
    Load(dlg, CQvUiBSInfoDlg::modeModify);
    DialogScript script;
    CString afterCancel, shownAfterCancel;
    bool openAfterCancel = false;
    const int result = Run(
        dlg, script,
        [&]
        {
            ChangeWallOnB("370");
            const CString question = Question("围护结构", "construction", m_wall,
                                              envcat::EditConflictKind::Changed, kOverwrite);
            envcat::gui::TypeIntoGridCell(dlg.GetLayerGrid(), 0, CQvUiBSInfoDlg::posThick, "300");
            script.ExpectMessage(question, MessageIcon::Question, MessageButtons::OkCancel,
                                 Nerova::IDCANCEL);
            envcat::gui::ClickButton(dlg.GetExecuteButton());
            envcat::gui::PumpEvents();
            afterCancel = StoredThickness();
            openAfterCancel = dlg.IsModal();
            shownAfterCancel = dlg.GetLayerGrid()->GetItemText(0, CQvUiBSInfoDlg::posThick);
            envcat::gui::TypeIntoGridCell(dlg.GetLayerGrid(), 0, CQvUiBSInfoDlg::posThick, "300");
            envcat::gui::ClickButton(dlg.GetExecuteButton());
        });
    EXPECT_EQ(afterCancel, CString("370"));
    EXPECT_TRUE(openAfterCancel);
    EXPECT_EQ(shownAfterCancel, CString("370.00"));
    EXPECT_EQ(script.Messages().size(), 1u); // one question only
    EXPECT_EQ(result, 1);
    EXPECT_EQ(dlg.m_bCatalogChanged, 1);
    EXPECT_EQ(StoredThickness(), CString("300"));
    std::vector<Nerova::HistoryEntry> h;
    ASSERT_EQ(Nerova::ReadHistory(Db(), {"construction", m_wall, ""}, h), 1);
    ASSERT_GE(h.size(), 2u);
    EXPECT_NE(h[h.size() - 2].After.find("\"370\""), std::string::npos);
    EXPECT_NE(h.back().Before.find("\"370\""), std::string::npos);
    EXPECT_NE(h.back().After.find("\"300\""), std::string::npos);
}

// Deleted meanwhile: OK saves the user's construction as a new one.
TEST_F(EditConflictDlgTest, AConstructionDeletedMeanwhileIsSavedAsNewOnOk)
{
    CQvUiBSInfoDlg dlg;
    Load(dlg, CQvUiBSInfoDlg::modeModify);
    DialogScript script;
    const int result = Run(
        dlg, script,
        [&]
        {
            {
                Tavrel::CADOTransaction tx(&m_b);
                ASSERT_EQ(Nerova::RecordedDelete(&m_b, CQVBSCode().GetTableName(), "ID", m_wall),
                          1);
                ASSERT_EQ(Nerova::RecordedDelete(&m_b, CQVBoundingStructure().GetTableName(),
                                                 "BSCId", m_wall),
                          1);
                ASSERT_EQ(tx.Commit(), 1);
            }
            envcat::gui::TypeIntoGridCell(dlg.GetLayerGrid(), 0, CQvUiBSInfoDlg::posThick, "300");
            script.ExpectMessage(
                Question("围护结构", "construction", m_wall, envcat::EditConflictKind::Deleted,
                         "要把您的内容另存为新的围护结构吗？\r\n选择“确定”另存为新的，选择“取消”"
                         "不保存。"),
                MessageIcon::Question, MessageButtons::OkCancel, Nerova::IDOK);
            envcat::gui::ClickButton(dlg.GetExecuteButton());
        });
    EXPECT_EQ(result, 1);
    const int added = CQVBSCode::HasBSCode("240砖墙");
    ASSERT_GT(added, 0);
    EXPECT_NE(added, m_wall);
    CQVBoundingStructure bs;
    long id = added;
    ASSERT_EQ(CQVBSDataAdmin().GetBS(bs, id), 1);
    EXPECT_EQ(bs.HouDuS, CString("300"));
}

// A rename through the editor: its layers are written back formatted ("240.00" over the
// stored "240"), the same values, so the history records the rename only.
TEST_F(EditConflictDlgTest, ARenameRecordsNoLayerChange)
{
    std::vector<Nerova::HistoryEntry> before;
    ASSERT_EQ(Nerova::ReadHistory(Db(), {"construction", m_wall, ""}, before), 1);
    CQvUiBSInfoDlg dlg;
    Load(dlg, CQvUiBSInfoDlg::modeModify);
    DialogScript script;
    const int result = Run(dlg, script,
                           [&]
                           {
                               envcat::gui::ClickPropertyValue(dlg.GetGrid(), dlg.GetNameItem());
                               envcat::gui::TypeText("wall240");
                               envcat::gui::ClickButton(dlg.GetExecuteButton());
                           });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(StoredThickness(), CString("240.00")); // written as the editor shows it
    std::vector<Nerova::HistoryEntry> h;
    ASSERT_EQ(Nerova::ReadHistory(Db(), {"construction", m_wall, ""}, h), 1);
    ASSERT_EQ(h.size(), before.size() + 1);
    EXPECT_EQ(h.back().TableKey, CString("BSCode"));
    EXPECT_NE(h.back().After.find("wall240"), std::string::npos);
}

// Nobody else changed it: the save asks nothing.
TEST_F(EditConflictDlgTest, WithoutAChangeMeanwhileTheEditorSavesAtOnce)
{
    CQvUiBSInfoDlg dlg;
    Load(dlg, CQvUiBSInfoDlg::modeModify);
    DialogScript script;
    const int result = Run(dlg, script,
                           [&]
                           {
                               envcat::gui::TypeIntoGridCell(dlg.GetLayerGrid(), 0,
                                                             CQvUiBSInfoDlg::posThick, "300");
                               envcat::gui::ClickButton(dlg.GetExecuteButton());
                           });
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(script.Messages().empty());
    EXPECT_EQ(StoredThickness(), CString("300"));
}

// The browser's delete of a construction B changed after the browser listed it: asked
// again with who changed it; Cancel keeps B's version and shows it.
TEST_F(EditConflictDlgTest, TheBrowsersDeleteAsksAboutAnotherUsersChange)
{
    CQvUiBSListDlg dlg;
    dlg.m_bsCode.ID = m_wall;
    DialogScript script;
    std::vector<CString> layersAfter;
    Run(dlg, script,
        [&]
        {
            ChangeWallOnB("370");
            script.ExpectMessage("确定要删除该围护结构 \"240砖墙\" 吗?", MessageIcon::Exclamation,
                                 MessageButtons::OkCancel, Nerova::IDOK);
            script.ExpectMessage(
                Question("围护结构", "construction", m_wall, envcat::EditConflictKind::Changed,
                         "仍要删除该围护结构吗？\r\n选择“确定”删除，选择“取消”保留。"),
                MessageIcon::Question, MessageButtons::OkCancel, Nerova::IDCANCEL);
            envcat::gui::ClickButton(dlg.GetDelButton());
            envcat::gui::PumpEvents();
            CQvUiReportControl* layers = dlg.GetLayerGrid();
            for (int row = 0; row < layers->GetRowCount(); ++row)
                layersAfter.push_back(layers->GetItemText(row, 1));
        });
    EXPECT_EQ(CQVBSCode::HasBSCode("240砖墙"), m_wall);
    EXPECT_EQ(StoredThickness(), CString("370"));
    // The browser shows the construction as it is now.
    EXPECT_EQ(layersAfter, (std::vector<CString>{"370.00"}));
}

// The material browser's delete of a material B changed after the browser showed it:
// asked with who changed it; Cancel keeps it and shows B's value, and the next delete,
// of what is shown now, deletes without asking.
TEST_F(EditConflictDlgTest, TheMaterialBrowsersDeleteAsksAboutAnotherUsersChange)
{
    CQvUiStuffListDlg dlg;
    DialogScript script;
    CString shownAfterCancel;
    int storedAfterCancel = 0;
    Run(dlg, script,
        [&]
        {
            CMutiTreeCtrl* tree = dlg.GetTree();
            for (const wxTreeItemId& t : tree->GetChildItems(tree->GetRootItem()))
                for (const wxTreeItemId& m : tree->GetChildItems(t))
                    if (tree->GetItemString(m) == "水泥砂浆")
                        tree->SelectItem(m);
            envcat::gui::PumpEvents();
            CQVTimbering b;
            ASSERT_EQ(b.ReadData(m_mortar, &m_b), 1);
            b.SetDrXs(0.5);
            ASSERT_EQ(b.UpdateIfNoOther(&m_b, 1), Nerova::DBStatusUpdated);

            const char* const confirm = "确定要删除该材质 \"水泥砂浆\" 吗?";
            script.ExpectMessage(confirm, MessageIcon::Exclamation, MessageButtons::OkCancel,
                                 Nerova::IDOK);
            script.ExpectMessage(Question("材质", "material", m_mortar,
                                          envcat::EditConflictKind::Changed,
                                          "仍要删除该材质吗？\r\n选择“确定”删除，选择“取消”保留。"),
                                 MessageIcon::Question, MessageButtons::OkCancel, Nerova::IDCANCEL);
            envcat::gui::ClickButton(dlg.GetDelButton());
            envcat::gui::PumpEvents();
            storedAfterCancel = CQVTimbering::HasTimbering("水泥砂浆");
            shownAfterCancel = dlg.GetGrid()->GetDisplayedText(dlg.GetMaterialGrid().drXs);

            script.ExpectMessage(confirm, MessageIcon::Exclamation, MessageButtons::OkCancel,
                                 Nerova::IDOK);
            script.ExpectMessage("删除成功！", MessageIcon::Information, MessageButtons::Ok,
                                 Nerova::IDOK);
            envcat::gui::ClickButton(dlg.GetDelButton());
            envcat::gui::PumpEvents();
        });
    EXPECT_EQ(storedAfterCancel, m_mortar);
    EXPECT_EQ(shownAfterCancel, CString("0.500"));
    EXPECT_EQ(CQVTimbering::HasTimbering("水泥砂浆"), 0);
}

// The material editor: B changes the conductivity while it is open; Cancel keeps B's
// version and the editor shows it; the second save writes the user's density over B's
// version without asking.
TEST_F(EditConflictDlgTest, TheMaterialEditorAsksBeforeOverwritingAnotherUsersChange)
{
    CQvUiStuffInfoDlg dlg;
    dlg.m_nMode = CQvUiStuffInfoDlg::ModeModify;
    dlg.m_timb.ReadData(m_brick, nullptr);
    dlg.m_timbType.ReadData(dlg.m_timb.TTId, nullptr);
    DialogScript script;
    double afterCancel = 0;
    CString shownDensity, shownConductivity;
    const int result =
        Run(dlg, script,
            [&]
            {
                CQVTimbering b;
                ASSERT_EQ(b.ReadData(m_brick, &m_b), 1);
                b.SetDrXs(0.5);
                ASSERT_EQ(b.UpdateIfNoOther(&m_b, 1), Nerova::DBStatusUpdated);
                const CString question = Question("材质", "material", m_brick,
                                                  envcat::EditConflictKind::Changed, kOverwrite);
                envcat::gui::ClickPropertyValue(dlg.GetGrid(), dlg.GetMaterialGrid().gmd);
                envcat::gui::TypeText("1700");
                script.ExpectMessage(question, MessageIcon::Question, MessageButtons::OkCancel,
                                     Nerova::IDCANCEL);
                envcat::gui::ClickButton(dlg.GetOKButton());
                envcat::gui::PumpEvents();
                CQVTimbering stored;
                stored.ReadData(m_brick, nullptr);
                afterCancel = stored.GetGMD();
                shownDensity = dlg.GetGrid()->GetDisplayedText(dlg.GetMaterialGrid().gmd);
                shownConductivity = dlg.GetGrid()->GetDisplayedText(dlg.GetMaterialGrid().drXs);
                envcat::gui::ClickPropertyValue(dlg.GetGrid(), dlg.GetMaterialGrid().gmd);
                envcat::gui::TypeText("1700");
                envcat::gui::ClickButton(dlg.GetOKButton());
            });
    EXPECT_DOUBLE_EQ(afterCancel, 1800);
    EXPECT_EQ(shownDensity, CString("1800"));
    EXPECT_EQ(shownConductivity, CString("0.500"));
    EXPECT_EQ(script.Messages().size(), 1u); // one question only
    EXPECT_EQ(result, 1);
    CQVTimbering stored;
    ASSERT_EQ(stored.ReadData(m_brick, nullptr), 1);
    EXPECT_DOUBLE_EQ(stored.GetGMD(), 1700);
    // After Cancel the editor showed B's 0.5, and the save kept it.
    EXPECT_DOUBLE_EQ(stored.GetDrXs(), 0.5);
}

// The material browser as a picker, its editor open: B replaces the material
// (1800/0.81 → 1650/0.84), the user's save is answered with Cancel (keep B's version),
// the editor is closed: the editor, the browser's grid and the pick all give B's values.
TEST_F(EditConflictDlgTest, AfterAKeptChangeTheMaterialBrowserShowsAndPicksWhatIsStored)
{
    CQVMateralData picked;
    CQvUiStuffListDlg dlg;
    dlg.AttachData(&picked);
    dlg.m_timb.ReadData(m_brick, nullptr);
    dlg.m_timbType.ReadData(dlg.m_timb.TTId, nullptr);
    DialogScript script;
    CString editorDensity, editorConductivity, gridDensity, gridConductivity;
    Run(dlg, script,
        [&]
        {
            script.ExpectDialog(
                "material editor",
                RunEditor<CQvUiStuffInfoDlg>(
                    [&](CQvUiStuffInfoDlg& editor)
                    {
                        CQVTimbering b;
                        ASSERT_EQ(b.ReadData(m_brick, &m_b), 1);
                        b.SetGMD(1650);
                        b.SetDrXs(0.84);
                        ASSERT_EQ(b.UpdateIfNoOther(&m_b, 1), Nerova::DBStatusUpdated);
                        const auto& items = editor.GetMaterialGrid();
                        envcat::gui::ClickPropertyValue(editor.GetGrid(), items.gmd);
                        envcat::gui::TypeText("1700");
                        script.ExpectMessage(
                            Question("材质", "material", m_brick, envcat::EditConflictKind::Changed,
                                     kOverwrite),
                            MessageIcon::Question, MessageButtons::OkCancel, Nerova::IDCANCEL);
                        envcat::gui::ClickButton(editor.GetOKButton());
                        envcat::gui::PumpEvents();
                        editorDensity = editor.GetGrid()->GetDisplayedText(items.gmd);
                        editorConductivity = editor.GetGrid()->GetDisplayedText(items.drXs);
                        envcat::gui::ClickButton(
                            dynamic_cast<wxButton*>(editor.FindWindow(wxID_CANCEL)));
                    }));
            envcat::gui::ClickButton(dlg.GetModifyButton());
            gridDensity = dlg.GetGrid()->GetDisplayedText(dlg.GetMaterialGrid().gmd);
            gridConductivity = dlg.GetGrid()->GetDisplayedText(dlg.GetMaterialGrid().drXs);
            envcat::gui::ClickButton(dynamic_cast<wxButton*>(dlg.FindWindow(wxID_OK)));
        });
    EXPECT_EQ(editorDensity, CString("1650"));
    EXPECT_EQ(editorConductivity, CString("0.840"));
    EXPECT_EQ(gridDensity, CString("1650"));
    EXPECT_EQ(gridConductivity, CString("0.840"));
    EXPECT_EQ(picked.GetStuffID(), m_brick);
    EXPECT_DOUBLE_EQ(picked.GetGMD(), 1650);
    EXPECT_DOUBLE_EQ(picked.GetDrXs(), 0.84);
}

// B deletes the material while the editor is open; the user does not add it anew: the
// editor closes, the browser no longer lists or picks it.
TEST_F(EditConflictDlgTest, AfterAKeptDeleteTheMaterialBrowserNeitherShowsNorPicksIt)
{
    CQVMateralData picked;
    picked.SetStuffName("不变");
    CQvUiStuffListDlg dlg;
    dlg.AttachData(&picked);
    dlg.m_timb.ReadData(m_mortar, nullptr);
    dlg.m_timbType.ReadData(dlg.m_timb.TTId, nullptr);
    DialogScript script;
    bool editorClosed = false, listed = true;
    int current = -1;
    Run(dlg, script,
        [&]
        {
            script.ExpectDialog(
                "material editor",
                RunEditor<CQvUiStuffInfoDlg>(
                    [&](CQvUiStuffInfoDlg& editor)
                    {
                        ASSERT_EQ(Nerova::RecordedDelete(&m_b, CQVTimbering().GetTableName(), "ID",
                                                         m_mortar),
                                  1);
                        envcat::gui::ClickPropertyValue(editor.GetGrid(),
                                                        editor.GetMaterialGrid().gmd);
                        envcat::gui::TypeText("1700");
                        script.ExpectMessage(Question("材质", "material", m_mortar,
                                                      envcat::EditConflictKind::Deleted,
                                                      envcat::SaveAsNewQuestion("材质")),
                                             MessageIcon::Question, MessageButtons::OkCancel,
                                             Nerova::IDCANCEL);
                        envcat::gui::ClickButton(editor.GetOKButton());
                        envcat::gui::PumpEvents();
                        editorClosed = !editor.IsModal();
                    }));
            envcat::gui::ClickButton(dlg.GetModifyButton());
            CMutiTreeCtrl* tree = dlg.GetTree();
            listed = false;
            for (const wxTreeItemId& t : tree->GetChildItems(tree->GetRootItem()))
                for (const wxTreeItemId& m : tree->GetChildItems(t))
                    listed = listed || tree->GetItemString(m) == "水泥砂浆";
            current = dlg.m_timb.ID;
            script.ExpectMessage("请选择某一具体的材质！", MessageIcon::Exclamation);
            envcat::gui::ClickButton(dynamic_cast<wxButton*>(dlg.FindWindow(wxID_OK)));
        });
    EXPECT_TRUE(editorClosed);
    EXPECT_FALSE(listed);
    EXPECT_EQ(current, 0);
    EXPECT_EQ(picked.GetStuffName(), CString("不变"));
    EXPECT_EQ(CQVTimbering::HasTimbering("水泥砂浆"), 0); // not added anew
}

// The construction browser, its editor open: B changes the wall (240 → 370 mm), the
// user's save is answered with Cancel, the editor closed: the editor, the browser's
// grids and what OK hands on are B's wall. Then B deletes it while the editor is open
// again, the user does not add it anew: the editor closes and the browser lists it no
// more.
TEST_F(EditConflictDlgTest, AfterAKeptChangeOrDeleteTheConstructionBrowserShowsWhatIsStored)
{
    CQvUiBSListDlg dlg;
    dlg.m_bsCode.ID = m_wall;
    DialogScript script;
    CString editorThick, gridThick, gridSummer, storedThick;
    double handedThick = 0, handedSummer = 0;
    int currentAfterDelete = -1, rowsAfterDelete = -1;
    bool editorClosed = false;
    CQVWallData expected;
    Run(dlg, script,
        [&]
        {
            script.ExpectDialog(
                "construction editor",
                RunEditor<CQvUiBSInfoDlg>(
                    [&](CQvUiBSInfoDlg& editor)
                    {
                        ChangeWallOnB("370");
                        envcat::gui::TypeIntoGridCell(editor.GetLayerGrid(), 0,
                                                      CQvUiBSInfoDlg::posThick, "300");
                        script.ExpectMessage(
                            Question("围护结构", "construction", m_wall,
                                     envcat::EditConflictKind::Changed, kOverwrite),
                            MessageIcon::Question, MessageButtons::OkCancel, Nerova::IDCANCEL);
                        envcat::gui::ClickButton(editor.GetExecuteButton());
                        envcat::gui::PumpEvents();
                        editorThick =
                            editor.GetLayerGrid()->GetItemText(0, CQvUiBSInfoDlg::posThick);
                        envcat::gui::ClickButton(
                            dynamic_cast<wxButton*>(editor.FindWindow(wxID_CANCEL)));
                    }));
            envcat::gui::ClickButton(dlg.GetModifyButton());
            gridThick = dlg.GetLayerGrid()->GetItemText(0, CQvUiBSListDlg::colThick);
            gridSummer = dlg.GetNameGrid()->GetItemText(0, CQvUiBSListDlg::colCrXs);
            ASSERT_EQ(dlg.EvaluateCurrent(dlg.m_bsDataAdmin, dlg.m_crXs),
                      CQvUiBSListDlg::Evaluation::Evaluated);
            handedThick = dlg.m_wallData.GetTimbering()[0].GetThick();
            handedSummer = dlg.m_wallData.WallCharacter.CrXs;
            storedThick = StoredThickness();

            script.ExpectDialog(
                "construction editor",
                RunEditor<CQvUiBSInfoDlg>(
                    [&](CQvUiBSInfoDlg& editor)
                    {
                        {
                            Tavrel::CADOTransaction tx(&m_b);
                            ASSERT_EQ(Nerova::RecordedDelete(&m_b, CQVBSCode().GetTableName(), "ID",
                                                             m_wall),
                                      1);
                            ASSERT_EQ(Nerova::RecordedDelete(&m_b,
                                                             CQVBoundingStructure().GetTableName(),
                                                             "BSCId", m_wall),
                                      1);
                            ASSERT_EQ(tx.Commit(), 1);
                        }
                        envcat::gui::TypeIntoGridCell(editor.GetLayerGrid(), 0,
                                                      CQvUiBSInfoDlg::posThick, "300");
                        script.ExpectMessage(Question("围护结构", "construction", m_wall,
                                                      envcat::EditConflictKind::Deleted,
                                                      envcat::SaveAsNewQuestion("围护结构")),
                                             MessageIcon::Question, MessageButtons::OkCancel,
                                             Nerova::IDCANCEL);
                        envcat::gui::ClickButton(editor.GetExecuteButton());
                        envcat::gui::PumpEvents();
                        editorClosed = !editor.IsModal();
                    }));
            envcat::gui::ClickButton(dlg.GetModifyButton());
            currentAfterDelete = dlg.m_bsCode.ID;
            rowsAfterDelete = dlg.GetNameGrid()->GetRowCount();
        });
    EXPECT_EQ(editorThick, CString("370.00"));
    EXPECT_EQ(gridThick, CString("370.00"));
    EXPECT_DOUBLE_EQ(handedThick, 0.37);
    EXPECT_EQ(gridSummer, Nerova::DblToStr(handedSummer, 2));
    EXPECT_EQ(storedThick, CString("370"));
    EXPECT_TRUE(editorClosed);
    EXPECT_EQ(currentAfterDelete, 0);
    EXPECT_EQ(rowsAfterDelete, 0); // the type's only construction
    EXPECT_EQ(CQVBSCode::HasBSCode("240砖墙"), 0);
}

// The material editor's save while B, another user, writes: it waits for B's commit
// and then finds the name B gave its material taken; and when B writes longer than the
// lock timeout, the save stops with the database error and why, nothing written.
TEST_F(EditConflictDlgTest, TheMaterialEditorWaitsForAnotherWriterAndSaysWhenItWaitedInVain)
{
    CQVTimbering brick;
    ASSERT_EQ(brick.ReadData(m_brick, nullptr), 1);
    const auto addOnB = [&](const char* name)
    {
        CQVTimbering m = brick;
        m.ID = 0;
        m.SetStuffName(name);
        ASSERT_EQ(m.AddIfNotExist(&m_b, 1), Nerova::DBStatusAdded) << m_b.GetLastError();
    };
    const auto openOnBrick = [&](CQvUiStuffInfoDlg& dlg)
    {
        dlg.m_nMode = CQvUiStuffInfoDlg::ModeModify;
        dlg.m_timb = brick;
        dlg.m_timbType.ReadData(brick.TTId, nullptr);
    };
    const auto count = [&](const char* name)
    {
        Tavrel::ResultSet rs;
        EXPECT_EQ(
            Db()->Query("select count(*) from Timbering where Name=?", {std::string(name)}, rs), 1);
        int n = -1;
        if (rs.Rows() == 1)
            Tavrel::ToInt(rs.cells[0], n);
        return n;
    };
    {
        CQvUiStuffInfoDlg dlg;
        openOnBrick(dlg);
        DialogScript script;
        Tavrel::CADOTransaction tx(&m_b);
        ASSERT_TRUE(tx.IsActive());
        addOnB("shale");
        std::thread commit(
            [&]
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(1500));
                EXPECT_EQ(tx.Commit(), 1) << m_b.GetLastError();
            });
        Run(dlg, script,
            [&]
            {
                envcat::gui::ClickPropertyValue(dlg.GetGrid(), dlg.GetMaterialGrid().name);
                envcat::gui::TypeText("shale");
                script.ExpectMessage("该名称的材质已经存在！\r\n[测试] - [shale]",
                                     MessageIcon::Exclamation);
                envcat::gui::ClickButton(dlg.GetOKButton());
            });
        commit.join();
        EXPECT_EQ(count("shale"), 1);
        EXPECT_EQ(count("粘土砖"), 1);
    }
    CQVDBGlobalSetting::GetGlobalSetting()->WriteSysIni("Database", "LockTimeout", "0.3");
    ASSERT_EQ(CQVDBGlobalSetting::GetGlobalSetting()->OpenDatabase(Uri()), 1);
    {
        CQvUiStuffInfoDlg dlg;
        openOnBrick(dlg);
        DialogScript script;
        Tavrel::CADOTransaction tx(&m_b);
        ASSERT_TRUE(tx.IsActive());
        addOnB("slate");
        Run(dlg, script,
            [&]
            {
                envcat::gui::ClickPropertyValue(dlg.GetGrid(), dlg.GetMaterialGrid().gmd);
                envcat::gui::TypeText("1700");
                script.ExpectMessage(CString(Nerova::kDatabaseErrorText) + "\n" +
                                         Nerova::kWriteConflictText,
                                     MessageIcon::Stop);
                envcat::gui::ClickButton(dlg.GetOKButton());
            });
        ASSERT_EQ(tx.Commit(), 1);
    }
    CQVTimbering stored;
    ASSERT_EQ(stored.ReadData(m_brick, nullptr), 1);
    EXPECT_DOUBLE_EQ(stored.GetGMD(), 1800);
}

// On a read-only catalog the material editor opens read-only and says why; the
// construction editor's save shows the read-only reason.
TEST_F(EditConflictDlgTest, OnAReadOnlyCatalogTheEditorsSayItIsReadOnly)
{
    envcat_test::ReadOnlyCatalog readOnly(Uri());
    if (!readOnly.Active())
        GTEST_SKIP() << "the catalog file cannot be made read-only here";
    ASSERT_TRUE(Nerova::IsSettingsCatalogReadOnly());
    {
        CQvUiStuffInfoDlg dlg;
        dlg.m_nMode = CQvUiStuffInfoDlg::ModeModify;
        dlg.m_timb.ReadData(m_brick, nullptr);
        dlg.m_timbType.ReadData(dlg.m_timb.TTId, nullptr);
        DialogScript script;
        bool okEnabled = true, readOnlyItems = true, stillOpen = false;
        CString tip, title;
        Run(dlg, script,
            [&]
            {
                title = Nerova::FromWx(dlg.GetTitle());
                okEnabled = dlg.GetOKButton()->IsEnabled();
                tip = Nerova::FromWx(dlg.GetOKButton()->GetToolTipText());
                const auto& items = dlg.GetMaterialGrid();
                for (wxPGProperty* item :
                     {items.type, items.name, items.gmd, items.drXs, items.bRr, items.mu})
                    readOnlyItems = readOnlyItems && item->HasFlag(wxPG_PROP_READONLY);
                // Enter does not save: the default button is disabled.
                envcat::gui::ClickPropertyValue(dlg.GetGrid(), dlg.GetMaterialGrid().gmd);
                envcat::gui::PressEnter();
                envcat::gui::PumpEvents();
                stillOpen = dlg.IsModal();
            });
        EXPECT_FALSE(okEnabled);
        EXPECT_TRUE(readOnlyItems);
        EXPECT_TRUE(stillOpen);
        EXPECT_TRUE(script.Messages().empty());
        EXPECT_EQ(tip, CString(Nerova::kCatalogReadOnlyText));
        EXPECT_EQ(title, CString("修改:[测试]/[粘土砖]（只读）"));
    }
    CQvUiBSInfoDlg dlg;
    Load(dlg, CQvUiBSInfoDlg::modeModify);
    DialogScript script;
    CString title;
    Run(dlg, script,
        [&]
        {
            title = Nerova::FromWx(dlg.GetTitle());
            script.ExpectMessage(Nerova::kCatalogReadOnlyText, MessageIcon::Exclamation);
            envcat::gui::ClickButton(dlg.GetExecuteButton());
        });
    EXPECT_EQ(StoredThickness(), CString("240"));
    EXPECT_EQ(title, CString("修改围护结构信息  修改:[砖墙]/[240砖墙]（只读）"));
}
} // namespace
