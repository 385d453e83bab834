// The construction editor: layers from the material tree, moving and deleting them,
// the comma lists it saves, the checked cell edits, the save rules of add and modify,
// refused input with the focus on what to correct, a failed save that leaves the
// catalog as it was, the thickness correction, the demo picture (carried along on a
// rename, converted to JPEG, refused when it is no image) and a failing composition
// write.

#include "CQVBSDataAdmin.h"
#include "CQvUiBSInfoDlg.h"
#include "CQvUiBSViewPicDlg.h"
#include "CatalogBuilder.h"
#include "CatalogTestDb.h"
#include "DialogResources.h"
#include "DisplayText.h"
#include "GuiInput.h"
#include "GuiTest.h"
#include "NamedRecord.h"
#include "QVMessage.h"
#include "QvUiServices.h"
#include "QvUiText.h"
#include "RecordLookUp.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/image.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{
using envcat::gui::DialogScript;
using envcat::gui::RunModal;
using Nerova::MessageIcon;
using Dlg = CQvUiBSInfoDlg;

const char* const kDbError = Nerova::kDatabaseErrorText;
const char* const kBadThickness = "厚度请输入一个不小于 0 的数。";
const char* const kBadFactor = "导热修正系数请输入一个大于 0 的数。";
const char* const kNotAPicture = "所选文件不是可以读取的图片！";

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class BSInfoDlgTest : public envcat_test::CatalogDbTest
{
protected:
    void SetUp() override
    {
        CatalogDbTest::SetUp();
        envcat_test::CatalogBuilder b(Db());
        m_category = b.Category("外墙", 1);
        m_brickType = b.Type("砖墙", m_category);
        m_concreteType = b.Type("混凝土墙", m_category);
        m_mortar = b.Material("水泥砂浆", 0.93, 1800, 1.05);
        m_eps = b.Material("EPS板", 0.039, 20, 1.38);
        m_brick = b.Material("粘土砖", 0.81, 1800, 1.05);
        m_brickWall =
            b.Code("240砖墙", m_brickType, FormatString("%d,%d,%d", m_mortar, m_brick, m_mortar),
                   "20,240,20", "1.00,1.00,1.00");
        m_insulated =
            b.Code("保温砖墙", m_brickType, FormatString("%d,%d,%d", m_mortar, m_eps, m_brick),
                   "20,50,240", "1.00,1.00,1.00");
        m_concreteWall =
            b.Code("200混凝土墙", m_concreteType, std::to_string(m_brick), "200", "1.00");
    }

    // The editor with the records of a construction, as the browser hands them over.
    void Load(Dlg& dlg, int mode, int codeId)
    {
        dlg.m_nMode = mode;
        dlg.m_bsCode.ReadData(codeId, nullptr);
        dlg.m_bsType.ReadData(dlg.m_bsCode.BSTId, nullptr);
        dlg.m_bsCategory.ReadData(dlg.m_bsType.BSDLId, nullptr);
        long id = codeId;
        CQVBSDataAdmin admin;
        admin.GetBS(dlg.m_boundingStructure, id);
        dlg.m_crXs.Init();
    }

    // Runs the editor; `act` runs inside its modal loop and the dialog is cancelled
    // afterwards if `act` left it open. Gives DoModal's result.
    static int Run(Dlg& dlg, DialogScript& script, const std::function<void()>& act)
    {
        script.ExpectDialog("construction editor", RunModal(
                                                       [&dlg, act](wxDialog*)
                                                       {
                                                           envcat::gui::ProcessInput();
                                                           act();
                                                           if (dlg.IsModal())
                                                               dlg.EndDialog(Nerova::IDCANCEL);
                                                       }));
        return dlg.DoModal();
    }

    static CQVBoundingStructure Composition(int codeId)
    {
        CQVBoundingStructure bs;
        long id = codeId;
        CQVBSDataAdmin admin;
        admin.GetBS(bs, id);
        return bs;
    }

    static CQVBSCode ReadCode(int id)
    {
        CQVBSCode code;
        code.ReadData(id, nullptr);
        return code;
    }

    static int TypeIdByName(const char* name)
    {
        return envcat::LookUpIdByName(CQVBSType().GetTableName(), name, nullptr);
    }

    static CQVBSType ReadType(int id)
    {
        CQVBSType type;
        type.ReadData(id, nullptr);
        return type;
    }

    static wxButton* Button(Dlg& dlg, const char* name) { return XRCCTRL(dlg, name, wxButton); }

    // A program click on a button: its handler runs at once.
    static void Press(Dlg& dlg, const char* name)
    {
        wxButton* button = Button(dlg, name);
        ASSERT_NE(button, nullptr) << name;
        wxCommandEvent event(wxEVT_BUTTON, button->GetId());
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
    }

    static void SetName(Dlg& dlg, wxPGProperty* item, const CString& text)
    {
        dlg.GetGrid()->ChangePropertyValue(item, wxVariant(Nerova::ToWx(text)));
    }

    static std::vector<CString> Column(Dlg& dlg, int pos)
    {
        std::vector<CString> texts;
        for (int i = 0; i < dlg.GetLayerGrid()->GetRowCount(); ++i)
            texts.push_back(dlg.GetLayerGrid()->GetItemText(i, pos));
        return texts;
    }

    static CString BoxText(Dlg& dlg, const char* name)
    {
        return Nerova::FromWx(XRCCTRL(dlg, name, wxTextCtrl)->GetValue());
    }

    static void SetBox(Dlg& dlg, const char* name, const CString& text)
    {
        XRCCTRL(dlg, name, wxTextCtrl)->SetValue(Nerova::ToWx(text)); // a text event, as typing
    }

    // The tree item of a material (root → material type → material), or an invalid one.
    static wxTreeItemId TreeItem(Dlg& dlg, const CString& text)
    {
        CMutiTreeCtrl* tree = dlg.GetTimbTree();
        const wxTreeItemId root = tree->GetRootItem();
        if (tree->GetItemString(root) == text)
            return root;
        for (const wxTreeItemId& type : tree->GetChildItems(root))
        {
            if (tree->GetItemString(type) == text)
                return type;
            for (const wxTreeItemId& item : tree->GetChildItems(type))
                if (tree->GetItemString(item) == text)
                    return item;
        }
        return wxTreeItemId();
    }

    CString CodePicturePath(const CString& type, const CString& name) const
    {
        return Temp().Path() + "/WallBmp/" + type + "/" + name + ".jpg";
    }

    CString WriteJpeg(const std::string& name) const
    {
        wxImage image(120, 80);
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 120; ++x)
                image.SetRGB(x, y, (x / 15) % 2 ? 210 : 90, 120, (y / 15) % 2 ? 200 : 60);
        const std::string path = Temp().Path() + "/" + name;
        EXPECT_TRUE(image.SaveFile(Nerova::ToWx(path), wxBITMAP_TYPE_JPEG));
        return path;
    }

    // An image file of another type than JPEG (wxBITMAP_TYPE_PNG, wxBITMAP_TYPE_BMP).
    CString WriteImage(const std::string& name, wxBitmapType type) const
    {
        wxImage image(60, 40);
        image.SetRGB(wxRect(0, 0, 60, 40), 30, 160, 90);
        const std::string path = Temp().Path() + "/" + name;
        EXPECT_TRUE(image.SaveFile(Nerova::ToWx(path), type));
        return path;
    }

    // The catalog file as it lies on disk.
    std::string DatabaseBytes() const { return ReadBytes(Temp().Path() + "/catalog.db"); }

    // The text in the property grid's open editor ("" when none is open).
    static CString EditorText(Dlg& dlg)
    {
        auto* editor = dynamic_cast<wxTextCtrl*>(dlg.GetGrid()->GetEditorControl());
        return editor ? Nerova::FromWx(editor->GetValue()) : CString();
    }

    CQVContextResourceOverride m_resources{Nerova::GetDialogsResourceModule()};
    int m_category = 0, m_brickType = 0, m_concreteType = 0;
    int m_mortar = 0, m_eps = 0, m_brick = 0;
    int m_brickWall = 0, m_insulated = 0, m_concreteWall = 0;
};

TEST_F(BSInfoDlgTest, OpensWithTheLayersResultsAndTitlesOfItsMode)
{
    for (int mode : {Dlg::modeAdd, Dlg::modeModify})
    {
        SCOPED_TRACE(mode);
        Dlg dlg;
        Load(dlg, mode, m_brickWall);
        DialogScript script;
        CString title, label, summer, delay, coefficient, category;
        std::vector<CString> names, thicks, ids;
        Run(dlg, script,
            [&]
            {
                title = dlg.GetWindowText();
                label = Nerova::FromWx(dlg.GetExecuteButton()->GetLabel());
                names = Column(dlg, Dlg::posName);
                thicks = Column(dlg, Dlg::posThick);
                ids = Column(dlg, Dlg::posTimbId);
                summer = BoxText(dlg, "IDC_EDT_CRXS");
                delay = BoxText(dlg, "IDC_EDT_CRYC");
                coefficient = BoxText(dlg, "IDC_EDT_HRXS_WBM");
                category = dlg.GetGrid()->GetItemString(dlg.GetCategoryItem());
            });
        EXPECT_EQ(title, mode == Dlg::modeAdd ? CString("添加围护结构信息")
                                              : CString("修改围护结构信息  修改:[砖墙]/[240砖墙]"));
        EXPECT_EQ(label, mode == Dlg::modeAdd ? CString("添加") : CString("修改"));
        EXPECT_EQ(names, (std::vector<CString>{"水泥砂浆", "粘土砖", "水泥砂浆"}));
        EXPECT_EQ(thicks, (std::vector<CString>{"20.00", "240.00", "20.00"}));
        EXPECT_EQ(ids, (std::vector<CString>{Nerova::IntToStr(m_mortar), Nerova::IntToStr(m_brick),
                                             Nerova::IntToStr(m_mortar)}));
        const double sumR = 0.040 / 0.93 + 0.240 / 0.81;
        EXPECT_EQ(summer, Nerova::DblToStr(1.0 / (1 / 8.7 + sumR + 1 / 19.0), 2));
        EXPECT_EQ(delay.find('.'), delay.size() - 2) << "one decimal: " << delay;
        EXPECT_EQ(coefficient, CString("19.000"));
        EXPECT_EQ(category, CString("外墙"));
    }
}

TEST_F(BSInfoDlgTest, AddsOnlyAMaterialAsALayer)
{
    Dlg dlg;
    Load(dlg, Dlg::modeModify, m_concreteWall);
    DialogScript script;
    CString summerBefore, summerAfter;
    std::vector<CString> row;
    int rowsAfterRefusals = 0, rowsAfterTypeDoubleClick = 0;
    Run(dlg, script,
        [&]
        {
            CMutiTreeCtrl* tree = dlg.GetTimbTree();
            summerBefore = BoxText(dlg, "IDC_EDT_CRXS");
            // No selection, the root, a material type: refused with the same message.
            tree->UnselectAll();
            script.ExpectMessage("请选择某一具体的材质！", MessageIcon::Exclamation);
            Press(dlg, "IDC_BTN_ADDT");
            for (const char* text : {"*全部材质类型*", "测试"})
            {
                tree->SelectItem(TreeItem(dlg, text));
                script.ExpectMessage("请选择某一具体的材质！", MessageIcon::Exclamation);
                Press(dlg, "IDC_BTN_ADDT");
            }
            rowsAfterRefusals = dlg.GetLayerGrid()->GetRowCount();
            // A double click on the type adds nothing and says nothing.
            wxRect typeRect;
            tree->GetBoundingRect(TreeItem(dlg, "测试"), typeRect, true);
            envcat::gui::DoubleClickWindow(tree,
                                           typeRect.GetLeftTop() + wxPoint(5, typeRect.height / 2));
            rowsAfterTypeDoubleClick = dlg.GetLayerGrid()->GetRowCount();
            // A double click on a material adds it.
            tree->Expand(TreeItem(dlg, "测试"));
            envcat::gui::ProcessInput();
            wxRect rect;
            tree->GetBoundingRect(TreeItem(dlg, "EPS板"), rect, true);
            envcat::gui::DoubleClickWindow(tree, rect.GetLeftTop() + wxPoint(5, rect.height / 2));
            row = dlg.GetLayerGrid()->GetRowTexts(dlg.GetLayerGrid()->GetRowCount() - 1);
            summerAfter = BoxText(dlg, "IDC_EDT_CRXS");
        });
    EXPECT_EQ(rowsAfterRefusals, 1);
    EXPECT_EQ(rowsAfterTypeDoubleClick, 1);
    EXPECT_EQ(row, (std::vector<CString>{"EPS板", "1.00", "1.00", Nerova::IntToStr(m_eps)}));
    EXPECT_NE(summerBefore, summerAfter) << "the results follow the new layer at once";
    EXPECT_EQ(Composition(m_concreteWall).TIdS, Nerova::IntToStr(m_brick)) << "nothing saved";
}

TEST_F(BSInfoDlgTest, MovesAndDeletesTheFocusedLayerWithItsHiddenId)
{
    Dlg dlg;
    Load(dlg, Dlg::modeModify, m_insulated);
    DialogScript script;
    std::vector<std::vector<CString>> steps;
    int focusedAfterDown = -2;
    Run(dlg, script,
        [&]
        {
            CQvUiReportControl* grid = dlg.GetLayerGrid();
            grid->SetItemText(1, Dlg::posThick, "55");
            auto snapshot = [&] { steps.push_back(Column(dlg, Dlg::posTimbId)); };
            grid->SetFocusedRow(0);
            Press(dlg, "IDC_BUTTON_UPT"); // the top row stays
            snapshot();
            Press(dlg, "IDC_BUTTON_DOWNT");
            focusedAfterDown = grid->GetFocusedRow();
            snapshot();
            grid->SetFocusedRow(2);
            Press(dlg, "IDC_BUTTON_DOWNT"); // the bottom row stays
            snapshot();
            grid->SetFocusedRow(2);
            Press(dlg, "IDC_BUTTON_UPT"); // the EPS row (with its typed 55) goes up
            snapshot();
            steps.push_back(Column(dlg, Dlg::posThick));
            grid->SetFocusedRow(0);
            Press(dlg, "IDC_BTN_DELT");
            snapshot();
        });
    const CString m = Nerova::IntToStr(m_mortar), e = Nerova::IntToStr(m_eps),
                  b = Nerova::IntToStr(m_brick);
    ASSERT_EQ(steps.size(), 6u);
    EXPECT_EQ(steps[0], (std::vector<CString>{m, e, b}));
    EXPECT_EQ(steps[1], (std::vector<CString>{e, m, b}));
    EXPECT_EQ(focusedAfterDown, 1);
    EXPECT_EQ(steps[2], (std::vector<CString>{e, m, b}));
    EXPECT_EQ(steps[3], (std::vector<CString>{e, b, m}));
    EXPECT_EQ(steps[4], (std::vector<CString>{"55", "240.00", "20.00"}));
    EXPECT_EQ(steps[5], (std::vector<CString>{b, m}));
}

// The lists are the cell texts in display order.
TEST_F(BSInfoDlgTest, SavesTheCellTextsAsCommaLists)
{
    struct Case
    {
        std::vector<std::vector<CString>> rows;
        CString ids, thicks, factors;
    };
    const CString m = Nerova::IntToStr(m_mortar), b = Nerova::IntToStr(m_brick);
    const Case cases[] = {
        {{{"粘土砖", "240", "1.00", b}, {"水泥砂浆", "20.5", "1.2", m}},
         b + "," + m,
         "240,20.5",
         "1.00,1.2"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ids);
        Dlg dlg;
        Load(dlg, Dlg::modeModify, m_brickWall);
        DialogScript script;
        const int result = Run(dlg, script,
                               [&]
                               {
                                   dlg.GetLayerGrid()->RemoveAllRows();
                                   for (const auto& row : c.rows)
                                       dlg.GetLayerGrid()->AddRow(row);
                                   Press(dlg, "IDC_BTN_EXECUTE");
                               });
        EXPECT_EQ(result, 1);
        EXPECT_EQ(dlg.m_bCatalogChanged, 1);
        const CQVBoundingStructure saved = Composition(m_brickWall);
        EXPECT_EQ(saved.TIdS, c.ids);
        EXPECT_EQ(saved.HouDuS, c.thicks);
        EXPECT_EQ(saved.XzXsS, c.factors);
        EXPECT_EQ(saved.HaveDemoBMP, 0);
    }
}

// Real input: a thickness typed into the cell and the save button pressed at once,
// with the editor still open, reaches the database.
TEST_F(BSInfoDlgTest, TypedThicknessIsSavedWhenSaveIsPressedWithTheEditorOpen)
{
    Dlg dlg;
    Load(dlg, Dlg::modeModify, m_brickWall);
    DialogScript script;
    bool editorOpen = false;
    const int result =
        Run(dlg, script,
            [&]
            {
                envcat::gui::TypeIntoGridCell(dlg.GetLayerGrid(), 1, Dlg::posThick, "370");
                editorOpen = dlg.GetLayerGrid()->IsCellEditControlEnabled();
                envcat::gui::ClickButton(dlg.GetExecuteButton());
            });
    EXPECT_TRUE(editorOpen);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Composition(m_brickWall).HouDuS, CString("20.00,370,20.00"));
}

// A thickness or factor that is not a plain number would shift or break the stored
// lists, a negative thickness is no thickness and a factor of 0 makes every result
// undefined: refused when the cell is committed with a message that says what is
// wanted; the cell keeps its text.
TEST_F(BSInfoDlgTest, RefusesACellTextThatIsNotANumber)
{
    struct Case
    {
        int col;
        const char* typed;
    };
    for (const Case& c :
         {Case{Dlg::posThick, "1,5"}, Case{Dlg::posThick, "abc"}, Case{Dlg::posXzXs, "-1"},
          Case{Dlg::posThick, "2;5"}, Case{Dlg::posThick, "-1"}, Case{Dlg::posXzXs, "0"},
          Case{Dlg::posThick, "0x10"}, Case{Dlg::posXzXs, "1e400"}, Case{Dlg::posThick, "inf"}})
    {
        SCOPED_TRACE(c.typed);
        Dlg dlg;
        Load(dlg, Dlg::modeModify, m_brickWall);
        DialogScript script;
        CString cell;
        int result = 0;
        result = Run(dlg, script,
                     [&]
                     {
                         envcat::gui::TypeIntoGridCell(dlg.GetLayerGrid(), 1, c.col, c.typed);
                         script.ExpectMessage(c.col == Dlg::posThick ? kBadThickness : kBadFactor,
                                              MessageIcon::Plain);
                         envcat::gui::PressEnter();
                         cell = dlg.GetLayerGrid()->GetItemText(1, c.col);
                         // The save goes through with the old text.
                         Press(dlg, "IDC_BTN_EXECUTE");
                     });
        EXPECT_EQ(cell, c.col == Dlg::posThick ? CString("240.00") : CString("1.00"));
        EXPECT_EQ(result, 1);
        const CQVBoundingStructure saved = Composition(m_brickWall);
        EXPECT_EQ(saved.HouDuS, CString("20.00,240.00,20.00"));
        EXPECT_EQ(saved.XzXsS, CString("1.00,1.00,1.00"));
    }
}

TEST_F(BSInfoDlgTest, BlankNameIsRefusedAndANameIsSavedTrimmed)
{
    for (int mode : {Dlg::modeAdd, Dlg::modeModify})
    {
        SCOPED_TRACE(mode);
        Dlg dlg;
        Load(dlg, mode, m_brickWall);
        DialogScript script;
        wxPGProperty* selected = nullptr;
        const int result = Run(
            dlg, script,
            [&]
            {
                SetName(dlg, dlg.GetNameItem(), " \t ");
                script.ExpectMessage("请输入围护结构的名称！", MessageIcon::Exclamation);
                Press(dlg, "IDC_BTN_EXECUTE");
                selected = dlg.GetGrid()->GetSelection();
                SetName(dlg, dlg.GetNameItem(), mode == Dlg::modeAdd ? "  新砖墙 " : " 改名砖墙\t");
                Press(dlg, "IDC_BTN_EXECUTE");
            });
        EXPECT_EQ(selected, dlg.GetNameItem());
        EXPECT_EQ(result, 1);
        const CString name = mode == Dlg::modeAdd ? "新砖墙" : "改名砖墙";
        EXPECT_EQ(dlg.m_bsCode.Name, name);
        const int id = CQVBSCode::HasBSCode(name.c_str());
        ASSERT_GT(id, 0);
        EXPECT_EQ(ReadCode(id).BSTId, m_brickType);
        if (mode == Dlg::modeModify)
            EXPECT_EQ(id, m_brickWall);
        else
            EXPECT_EQ(Composition(id).TIdS, Composition(m_brickWall).TIdS) << "the same layers";
    }
}

TEST_F(BSInfoDlgTest, AddWithANewTypeNameCreatesTheTypeInTheCategory)
{
    Dlg dlg;
    Load(dlg, Dlg::modeAdd, m_brickWall);
    DialogScript script;
    const int result = Run(dlg, script,
                           [&]
                           {
                               SetName(dlg, dlg.GetTypeItem(), "多孔砖墙");
                               SetName(dlg, dlg.GetNameItem(), "190多孔砖墙");
                               Press(dlg, "IDC_BTN_EXECUTE");
                           });
    EXPECT_EQ(result, 1);
    const int typeId = TypeIdByName("多孔砖墙");
    ASSERT_GT(typeId, 0);
    EXPECT_NE(typeId, m_brickType);
    EXPECT_EQ(ReadType(typeId).BSDLId, m_category);
    EXPECT_EQ(ReadType(m_brickType).Name, CString("砖墙")) << "add never renames";
    EXPECT_EQ(ReadCode(CQVBSCode::HasBSCode("190多孔砖墙")).BSTId, typeId);
    EXPECT_EQ(dlg.m_bsType.ID, typeId);
    EXPECT_EQ(dlg.m_bCatalogChanged, 1);
}

TEST_F(BSInfoDlgTest, ModifyToAnExistingTypeMovesTheConstruction)
{
    Dlg dlg;
    Load(dlg, Dlg::modeModify, m_brickWall);
    DialogScript script;
    EXPECT_EQ(Run(dlg, script,
                  [&]
                  {
                      SetName(dlg, dlg.GetTypeItem(), "混凝土墙");
                      Press(dlg, "IDC_BTN_EXECUTE");
                  }),
              1);
    EXPECT_EQ(ReadCode(m_brickWall).BSTId, m_concreteType);
    EXPECT_EQ(ReadCode(m_brickWall).Name, CString("240砖墙"));
    EXPECT_EQ(ReadType(m_brickType).Name, CString("砖墙"));
    EXPECT_EQ(ReadType(m_concreteType).Name, CString("混凝土墙"));
    EXPECT_EQ(dlg.m_bsType.ID, m_concreteType);
}

TEST_F(BSInfoDlgTest, ModifyWithAFreeTypeNameRenamesTheTypeForAllItsConstructions)
{
    Dlg dlg;
    Load(dlg, Dlg::modeModify, m_brickWall);
    DialogScript script;
    EXPECT_EQ(Run(dlg, script,
                  [&]
                  {
                      SetName(dlg, dlg.GetTypeItem(), "实心砖墙");
                      Press(dlg, "IDC_BTN_EXECUTE");
                  }),
              1);
    EXPECT_EQ(ReadType(m_brickType).Name, CString("实心砖墙"));
    EXPECT_EQ(ReadCode(m_brickWall).BSTId, m_brickType);
    EXPECT_EQ(ReadCode(m_insulated).BSTId, m_brickType);
    EXPECT_EQ(dlg.m_bCatalogChanged, 1);
}

// A name another construction has: refused with its type and name; nothing of the
// attempt stays (not even the new type row), so the catalog has not changed.
TEST_F(BSInfoDlgTest, NameClashStopsTheSaveInBothModes)
{
    {
        SCOPED_TRACE("add");
        Dlg dlg;
        Load(dlg, Dlg::modeAdd, m_brickWall);
        DialogScript script;
        wxPGProperty* selected = nullptr;
        const int result =
            Run(dlg, script,
                [&]
                {
                    SetName(dlg, dlg.GetTypeItem(), "新类型");
                    SetName(dlg, dlg.GetNameItem(), "200混凝土墙");
                    script.ExpectMessage("该名称的围护结构已经存在！\r\n[混凝土墙] - [200混凝土墙]",
                                         MessageIcon::Exclamation);
                    Press(dlg, "IDC_BTN_EXECUTE");
                    selected = dlg.GetGrid()->GetSelection();
                });
        EXPECT_EQ(result, 2);
        EXPECT_EQ(selected, dlg.GetNameItem());
        EXPECT_EQ(dlg.m_bCatalogChanged, 0);
        EXPECT_EQ(TypeIdByName("新类型"), 0) << "no type row stays";
        EXPECT_EQ(dlg.m_bsType.ID, m_brickType) << "the type record is put back";
        EXPECT_EQ(dlg.m_bsCode.ID, m_concreteWall) << "add keeps the existing row";
        EXPECT_EQ(Composition(m_concreteWall).TIdS, Nerova::IntToStr(m_brick));
    }
    {
        SCOPED_TRACE("modify");
        Dlg dlg;
        Load(dlg, Dlg::modeModify, m_brickWall);
        DialogScript script;
        CQVBSCode codeAfter;
        CQVBSType typeAfter;
        const int result =
            Run(dlg, script,
                [&]
                {
                    SetName(dlg, dlg.GetTypeItem(), "混凝土墙");
                    SetName(dlg, dlg.GetNameItem(), "保温砖墙");
                    script.ExpectMessage("该名称的围护结构已经存在！\r\n[砖墙] - [保温砖墙]",
                                         MessageIcon::Exclamation);
                    Press(dlg, "IDC_BTN_EXECUTE");
                    codeAfter = dlg.m_bsCode;
                    typeAfter = dlg.m_bsType;
                });
        EXPECT_EQ(result, 2);
        EXPECT_EQ(codeAfter.ID, m_brickWall) << "the records are back";
        EXPECT_EQ(codeAfter.BSTId, m_brickType);
        EXPECT_EQ(typeAfter.ID, m_brickType);
        EXPECT_EQ(ReadCode(m_brickWall).Name, CString("240砖墙"));
        EXPECT_EQ(ReadCode(m_brickWall).BSTId, m_brickType);
        EXPECT_EQ(ReadCode(m_insulated).BSTId, m_brickType);
    }
}

// The correction changes the insulation layer so the season's coefficient reaches
// the target, marks the cell red and evaluates again.
TEST_F(BSInfoDlgTest, ThicknessCorrectionReachesTheTargetOfEachSeason)
{
    struct Case
    {
        const char* button;
        const char* box;
    };
    for (const Case& c :
         {Case{"IDC_BTN_CAL_XJ", "IDC_EDT_CRXS"}, Case{"IDC_BTN_CAL_DJ", "IDC_EDT_DJCRXS"}})
    {
        SCOPED_TRACE(c.button);
        Dlg dlg;
        Load(dlg, Dlg::modeModify, m_insulated);
        DialogScript script;
        CString epsText, brickText, reached;
        wxColour colour, otherColour;
        Run(dlg, script,
            [&]
            {
                SetBox(dlg, c.box, "0.40");
                Press(dlg, c.button);
                epsText = dlg.GetLayerGrid()->GetItemText(1, Dlg::posThick);
                brickText = dlg.GetLayerGrid()->GetItemText(2, Dlg::posThick);
                colour = dlg.GetLayerGrid()->GetItemTextColor(1, Dlg::posThick);
                otherColour = dlg.GetLayerGrid()->GetItemTextColor(2, Dlg::posThick);
                reached = BoxText(dlg, c.box);
            });
        const double outer = c.box == CString("IDC_EDT_CRXS") ? 19.0 : 23.0;
        const double rest = 1 / 8.7 + 0.020 / 0.93 + 0.240 / 0.81 + 1 / outer;
        EXPECT_EQ(epsText, FormatString("%.0f", (1 / 0.40 - rest) * 0.039 * 1000));
        EXPECT_EQ(epsText.find('.'), CString::npos) << "whole millimetres";
        EXPECT_EQ(brickText, CString("240.00"));
        EXPECT_EQ(colour, wxColour(255, 0, 0));
        EXPECT_FALSE(otherColour.IsOk());
        EXPECT_NEAR(std::atof(reached.c_str()), 0.40, 0.005);
    }
}

TEST_F(BSInfoDlgTest, ThicknessCorrectionLeavesTheGridForATargetInsideOrOutOfReach)
{
    Dlg dlg;
    Load(dlg, Dlg::modeModify, m_insulated);
    DialogScript script;
    CString box, cell, afterUnreachable;
    Run(dlg, script,
        [&]
        {
            // Within 0.01 of the reached coefficient: nothing at all happens.
            const double now = std::atof(BoxText(dlg, "IDC_EDT_CRXS").c_str());
            SetBox(dlg, "IDC_EDT_CRXS", Nerova::DblToStr(now + 0.004, 3));
            Press(dlg, "IDC_BTN_CAL_XJ");
            box = BoxText(dlg, "IDC_EDT_CRXS");
            // Out of reach: the mortar and brick alone keep U below 5.
            SetBox(dlg, "IDC_EDT_CRXS", "5");
            const double best = 1.0 / (1 / 8.7 + 0.020 / 0.93 + 0.240 / 0.81 + 1 / 19.0);
            script.ExpectMessage(FormatString("调整该层厚度无法达到目标传热系数 5.00 W/(㎡·K)！\r\n"
                                              "[EPS板] 的厚度为 0 时，传热系数最大为 %s W/(㎡·K)。",
                                              Nerova::DblToStr(best, 2).c_str()),
                                 MessageIcon::Exclamation);
            Press(dlg, "IDC_BTN_CAL_XJ");
            cell = dlg.GetLayerGrid()->GetItemText(1, Dlg::posThick);
            afterUnreachable = BoxText(dlg, "IDC_EDT_CRXS");
        });
    EXPECT_EQ(box.size(), 5u) << "the typed target stays: " << box;
    EXPECT_EQ(cell, CString("50.00")) << "never a silent 0";
    EXPECT_NE(afterUnreachable, CString("5")) << "the reached coefficient is shown again";
}

// Enter in the outer-summer or inner box evaluates and is consumed (the editor stays
// open); the outer-winter box has no such rule, its text change evaluates.
TEST_F(BSInfoDlgTest, EnterEvaluatesInTheOuterSummerAndInnerBoxesOnly)
{
    struct Case
    {
        const char* box;
        bool evaluates;
    };
    for (const Case& c : {Case{"IDC_EDT_HRXS_WBM", true}, Case{"IDC_EDT_HRXS_NBM", true},
                          Case{"IDC_EDT_HRXS_WBM_DJ", false}})
    {
        SCOPED_TRACE(c.box);
        Dlg dlg;
        Load(dlg, Dlg::modeModify, m_brickWall);
        DialogScript script;
        CString before, after;
        bool open = false;
        Run(dlg, script,
            [&]
            {
                before = BoxText(dlg, "IDC_EDT_CRXS") + " " + BoxText(dlg, "IDC_EDT_DJCRXS") + " " +
                         BoxText(dlg, "IDC_EDT_NCRXS");
                wxTextCtrl* box = XRCCTRL(dlg, c.box, wxTextCtrl);
                box->ChangeValue("3"); // quiet: no text event, no evaluation yet
                envcat::gui::ClickWindow(box);
                envcat::gui::PressEnter();
                after = BoxText(dlg, "IDC_EDT_CRXS") + " " + BoxText(dlg, "IDC_EDT_DJCRXS") + " " +
                        BoxText(dlg, "IDC_EDT_NCRXS");
                open = dlg.IsModal();
            });
        EXPECT_TRUE(open);
        EXPECT_EQ(before != after, c.evaluates) << before << " / " << after;
    }
}

// The context-menu commands of the layer grid and the material tree.
TEST_F(BSInfoDlgTest, ContextMenuCommandsAddAndDeleteLayers)
{
    Dlg dlg;
    Load(dlg, Dlg::modeModify, m_concreteWall);
    DialogScript script;
    std::vector<CString> afterAdd, afterDelete;
    Run(dlg, script,
        [&]
        {
            dlg.GetTimbTree()->SelectItem(TreeItem(dlg, "水泥砂浆"));
            EXPECT_TRUE(dlg.GetTimbTree()->GetContextMenu().SendCommand(ID_QVMENU_ADD));
            afterAdd = Column(dlg, Dlg::posTimbId);
            dlg.GetLayerGrid()->SetFocusedRow(0);
            EXPECT_TRUE(dlg.GetLayerGrid()->GetContextMenu().SendCommand(ID_QVMENU_DELETE));
            afterDelete = Column(dlg, Dlg::posTimbId);
        });
    EXPECT_EQ(afterAdd,
              (std::vector<CString>{Nerova::IntToStr(m_brick), Nerova::IntToStr(m_mortar)}));
    EXPECT_EQ(afterDelete, (std::vector<CString>{Nerova::IntToStr(m_mortar)}));
}

TEST_F(BSInfoDlgTest, AChosenPictureIsCopiedOnlyOnSave)
{
    const CString picture = WriteJpeg("chosen.jpg");
    CString filter;
    const Nerova::FileOpenHandler previous = Nerova::SetFileOpenHandler(
        [&](const Nerova::FileOpenRequest& request)
        {
            filter = request.filter;
            return picture;
        });
    const CString target = CodePicturePath("砖墙", "240砖墙");
    {
        Dlg dlg;
        Load(dlg, Dlg::modeModify, m_brickWall);
        DialogScript script;
        bool shown = false;
        CString viewed;
        Run(dlg, script,
            [&]
            {
                Press(dlg, "IDC_BTN_SELECTDEMOBMP");
                shown = dlg.GetPictureCtrl()->GetPicturePath() == picture;
                // A click on the picture shows the chosen file in the viewer.
                script.ExpectDialog("picture viewer",
                                    [&](wxDialog* d)
                                    {
                                        auto* viewer = dynamic_cast<CQvUiBSViewPicDlg*>(d);
                                        EXPECT_NE(viewer, nullptr);
                                        if (viewer)
                                            viewed = viewer->m_strPicPath;
                                        return wxID_CANCEL;
                                    });
                envcat::gui::ClickWindow(dlg.GetPictureCtrl());
            }); // cancelled
        EXPECT_EQ(viewed, picture);
        EXPECT_TRUE(shown);
        EXPECT_FALSE(std::filesystem::exists(target.c_str())) << "cancel copies nothing";
        EXPECT_EQ(dlg.m_strDemoBmpPath, picture);
    }
    for (const char* pattern : {"*.jpg", "*.JPG", "*.png", "*.PNG", "*.bmp", "*.jpeg"})
        EXPECT_NE(filter.find(pattern), CString::npos) << filter;
    {
        Dlg dlg;
        Load(dlg, Dlg::modeModify, m_brickWall);
        DialogScript script;
        EXPECT_EQ(Run(dlg, script,
                      [&]
                      {
                          Press(dlg, "IDC_BTN_SELECTDEMOBMP");
                          Press(dlg, "IDC_BTN_EXECUTE");
                      }),
                  1);
        EXPECT_TRUE(std::filesystem::exists(target.c_str()));
        EXPECT_EQ(Composition(m_brickWall).HaveDemoBMP, 1);
    }
    Nerova::SetFileOpenHandler(previous);
}

// Without a chosen or stored picture the editor shows the section drawn from its layers
// and redraws it when a layer changes; a click opens the drawing in the viewer.
TEST_F(BSInfoDlgTest, WithoutAPictureTheSectionFollowsTheLayers)
{
    Dlg dlg;
    Load(dlg, Dlg::modeModify, m_insulated);
    DialogScript script;
    bool drawn = false;
    bool changed = false;
    CString viewed;
    Run(dlg, script,
        [&]
        {
            CPictureCtrl* picture = dlg.GetPictureCtrl();
            drawn = picture->HasPicture() && picture->GetPicturePath().empty();
            const wxImage before = picture->GetPicture().GetImage();
            envcat::gui::TypeIntoGridCell(dlg.GetLayerGrid(), 1, Dlg::posThick, "200");
            EXPECT_TRUE(dlg.GetLayerGrid()->CommitPendingEdit());
            const wxImage after = picture->GetPicture().GetImage();
            // A new drawing: another size, or the same size with other pixels.
            changed = after.IsOk() && (after.GetSize() != before.GetSize() ||
                                       std::memcmp(after.GetData(), before.GetData(),
                                                   static_cast<std::size_t>(after.GetWidth()) *
                                                       after.GetHeight() * 3) != 0);
            envcat::gui::SaveScreenshot(&dlg, "CQvUiBSInfoDlg-section");
            script.ExpectDialog("picture viewer",
                                [&](wxDialog* d)
                                {
                                    if (auto* viewer = dynamic_cast<CQvUiBSViewPicDlg*>(d))
                                        viewed = viewer->m_strPicPath;
                                    return wxID_CANCEL;
                                });
            envcat::gui::ClickWindow(picture);
        });
    EXPECT_TRUE(drawn);
    EXPECT_TRUE(changed);
    EXPECT_NE(viewed.find(".png"), CString::npos) << viewed;
    EXPECT_FALSE(std::filesystem::exists(viewed.c_str())) << "the drawing's file is removed";
}

// A picture that cannot be copied is reported, and the flag says there is none.
TEST_F(BSInfoDlgTest, AFailedPictureCopyIsReportedAndNotFlagged)
{
    const CString picture = WriteJpeg("chosen.jpg");
    const Nerova::FileOpenHandler previous =
        Nerova::SetFileOpenHandler([&](const Nerova::FileOpenRequest&) { return picture; });
    // A file where the type's picture folder must go.
    std::filesystem::create_directories((Temp().Path() + "/WallBmp").c_str());
    std::ofstream((Temp().Path() + "/WallBmp/砖墙").c_str()) << "not a folder";
    Dlg dlg;
    Load(dlg, Dlg::modeModify, m_brickWall);
    DialogScript script;
    const int result = Run(dlg, script,
                           [&]
                           {
                               Press(dlg, "IDC_BTN_SELECTDEMOBMP");
                               script.ExpectMessage("演示图片复制失败！", MessageIcon::Exclamation);
                               Press(dlg, "IDC_BTN_EXECUTE");
                           });
    EXPECT_EQ(result, 1) << "the layers are still saved";
    EXPECT_EQ(Composition(m_brickWall).HaveDemoBMP, 0);
    Nerova::SetFileOpenHandler(previous);
}

// When the composition cannot be written the user is told, the editor stays open, and
// the name row written before it is undone with it.
TEST_F(BSInfoDlgTest, AFailedCompositionWriteKeepsTheDialogOpen)
{
    Dlg dlg;
    Load(dlg, Dlg::modeModify, m_brickWall);
    DialogScript script;
    bool stillOpen = false;
    const int result = Run(dlg, script,
                           [&]
                           {
                               SetName(dlg, dlg.GetNameItem(), "改名砖墙");
                               ASSERT_TRUE(Db()->RunSql("drop table BoundingStructure"));
                               script.ExpectMessage(kDbError, MessageIcon::Stop);
                               Press(dlg, "IDC_BTN_EXECUTE");
                               stillOpen = dlg.IsModal();
                           });
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(result, 2);
    EXPECT_EQ(dlg.m_bCatalogChanged, 0) << "nothing was written";
    EXPECT_EQ(ReadCode(m_brickWall).Name, CString("240砖墙"));
}

TEST_F(BSInfoDlgTest, AFailedMaterialTreeReadIsReported)
{
    ASSERT_TRUE(Db()->RunSql("drop table TimberingType"));
    Dlg dlg;
    Load(dlg, Dlg::modeModify, m_brickWall);
    DialogScript script;
    script.ExpectMessage(kDbError, MessageIcon::Stop);
    bool read = true;
    Run(dlg, script, [&] { read = dlg.m_bsDataAdmin.IsTimbNodesRead(); });
    EXPECT_FALSE(read);
}

// A failed add (a new type name typed by hand, a construction name that exists) and
// Cancel leave the catalog file byte for byte as it was: the type row is not kept.
TEST_F(BSInfoDlgTest, CancelAfterAFailedAddLeavesTheDatabaseByteIdentical)
{
    const std::string before = DatabaseBytes();
    ASSERT_FALSE(before.empty());
    Dlg dlg;
    Load(dlg, Dlg::modeAdd, m_brickWall);
    DialogScript script;
    const int result =
        Run(dlg, script,
            [&]
            {
                envcat::gui::ClickPropertyValue(dlg.GetGrid(), dlg.GetTypeItem());
                envcat::gui::TypeText("NewType");
                SetName(dlg, dlg.GetNameItem(), "200混凝土墙");
                script.ExpectMessage("该名称的围护结构已经存在！\r\n[混凝土墙] - [200混凝土墙]",
                                     MessageIcon::Exclamation);
                envcat::gui::ClickButton(dlg.GetExecuteButton());
                EXPECT_EQ(dlg.m_bsType.Name, CString("NewType")) << "typed";
                envcat::gui::ClickButton(Button(dlg, "wxID_CANCEL"));
            });
    EXPECT_EQ(result, 2);
    EXPECT_EQ(dlg.m_bCatalogChanged, 0) << "the browser has nothing to take back";
    EXPECT_EQ(TypeIdByName("NewType"), 0);
    EXPECT_TRUE(DatabaseBytes() == before) << "the catalog file changed";
}

// Type names are trimmed like construction names; a blank type name and a construction
// without layers are refused with a message and nothing is saved.
TEST_F(BSInfoDlgTest, TypeNamesAreTrimmedAndBlankTypesAndNoLayersAreRefused)
{
    envcat_test::CatalogBuilder b(Db());
    const int asciiType = b.Type("Brick", m_category);
    const int typesBefore = [&]
    {
        CQVBSDataAdmin admin;
        return static_cast<int>(admin.GetBSNodes(1)->Children.front()->Children.size());
    }();
    {
        SCOPED_TRACE("a trailing blank names the same type");
        Dlg dlg;
        Load(dlg, Dlg::modeAdd, m_brickWall);
        DialogScript script;
        const int result =
            Run(dlg, script,
                [&]
                {
                    envcat::gui::ClickPropertyValue(dlg.GetGrid(), dlg.GetTypeItem());
                    envcat::gui::TypeText("  Brick ");
                    SetName(dlg, dlg.GetNameItem(), "新砖墙");
                    envcat::gui::ClickButton(dlg.GetExecuteButton());
                });
        EXPECT_EQ(result, 1);
        EXPECT_EQ(ReadCode(CQVBSCode::HasBSCode("新砖墙")).BSTId, asciiType);
        CQVBSDataAdmin admin;
        EXPECT_EQ(static_cast<int>(admin.GetBSNodes(1)->Children.front()->Children.size()),
                  typesBefore)
            << "no second type";
    }
    struct Case
    {
        const char* what;
        bool blankType;
        bool removeLayers;
        const char* message;
    };
    for (const Case& c : {Case{"blank type", true, false, "请输入围护结构类型的名称！"},
                          Case{"no layers", false, true, "请至少添加一层材质！"}})
    {
        SCOPED_TRACE(c.what);
        const std::string before = DatabaseBytes();
        Dlg dlg;
        Load(dlg, Dlg::modeModify, m_insulated);
        DialogScript script;
        bool typeEditorFocused = false;
        const int result =
            Run(dlg, script,
                [&]
                {
                    if (c.blankType)
                    {
                        envcat::gui::ClickPropertyValue(dlg.GetGrid(), dlg.GetTypeItem());
                        envcat::gui::TypeText("   ");
                    }
                    if (c.removeLayers)
                    {
                        // The Delete key, pressed once per layer, takes them all.
                        envcat::gui::ClickGridCell(dlg.GetLayerGrid(), 1, Dlg::posName);
                        for (int i = 0; i < 3; ++i)
                            envcat::gui::PressKey(WXK_DELETE);
                        EXPECT_EQ(dlg.GetLayerGrid()->GetRowCount(), 0);
                    }
                    script.ExpectMessage(c.message, MessageIcon::Exclamation);
                    envcat::gui::ClickButton(dlg.GetExecuteButton());
                    envcat::gui::ProcessInput();
                    typeEditorFocused = dlg.GetGrid()->GetSelection() == dlg.GetTypeItem() &&
                                        dlg.GetGrid()->GetEditorControl() &&
                                        wxWindow::FindFocus() == dlg.GetGrid()->GetEditorControl();
                });
        EXPECT_EQ(result, 2);
        EXPECT_EQ(typeEditorFocused, c.blankType);
        EXPECT_TRUE(DatabaseBytes() == before) << "nothing saved";
    }
}

// After a refused save the keyboard goes into the named item's editor: what the user
// types next corrects the name, and the next save takes it.
TEST_F(BSInfoDlgTest, AfterAFailedSaveTypingGoesIntoTheNameEditor)
{
    struct Case
    {
        const char* what;
        int mode;
        const char* name; // set before the first save
        const char* message;
        const char* typed;
    };
    for (const Case& c : {Case{"blank name", Dlg::modeModify, "  ", "请输入围护结构的名称！", "W1"},
                          Case{"name clash", Dlg::modeAdd, "200混凝土墙",
                               "该名称的围护结构已经存在！\r\n[混凝土墙] - [200混凝土墙]", "W2"}})
    {
        SCOPED_TRACE(c.what);
        Dlg dlg;
        Load(dlg, c.mode, m_brickWall);
        DialogScript script;
        const int result = Run(dlg, script,
                               [&]
                               {
                                   SetName(dlg, dlg.GetNameItem(), c.name);
                                   script.ExpectMessage(c.message, MessageIcon::Exclamation);
                                   envcat::gui::ClickButton(dlg.GetExecuteButton());
                                   envcat::gui::ProcessInput();
                                   // No click: the keys go where the focus is.
                                   envcat::gui::TypeText(c.typed);
                                   EXPECT_EQ(EditorText(dlg), CString(c.typed));
                                   envcat::gui::ClickButton(dlg.GetExecuteButton());
                               });
        EXPECT_EQ(result, 1);
        EXPECT_GT(CQVBSCode::HasBSCode(c.typed), 0);
    }
}

// A rename carries the construction's picture file to its new path, and the flag is
// set from the file, even when the stored flag said there was none.
TEST_F(BSInfoDlgTest, RenameCarriesThePictureAndTheFlagFollowsTheFile)
{
    const CString picture = WriteJpeg("demo.jpg");
    std::filesystem::create_directories((Temp().Path() + "/WallBmp/砖墙").c_str());
    std::filesystem::copy_file(picture.c_str(), CodePicturePath("砖墙", "240砖墙").c_str());
    ASSERT_TRUE(
        Db()->RunSql("update BoundingStructure set HaveDemoBMP=0 where BSCId=?", {m_brickWall}));
    Dlg dlg;
    Load(dlg, Dlg::modeModify, m_brickWall);
    DialogScript script;
    const int result = Run(dlg, script,
                           [&]
                           {
                               envcat::gui::ClickPropertyValue(dlg.GetGrid(), dlg.GetNameItem());
                               envcat::gui::TypeText("W240");
                               envcat::gui::ClickButton(dlg.GetExecuteButton());
                           });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(ReadCode(m_brickWall).Name, CString("W240"));
    EXPECT_FALSE(std::filesystem::exists(CodePicturePath("砖墙", "240砖墙").c_str()));
    EXPECT_EQ(ReadBytes(CodePicturePath("砖墙", "W240")), ReadBytes(picture));
    EXPECT_EQ(Composition(m_brickWall).HaveDemoBMP, 1);
}

// PNG and BMP pictures are stored as JPEG (the host reads the .jpg name as JPEG); a
// file that is no image is refused when chosen, and nothing is copied.
TEST_F(BSInfoDlgTest, PicturesAreStoredAsJpegAndANonImageIsRefused)
{
    struct Case
    {
        const char* file;
        wxBitmapType type; // wxBITMAP_TYPE_INVALID: a text file
    };
    for (const Case& c :
         {Case{"chosen.png", wxBITMAP_TYPE_PNG}, Case{"chosen.bmp", wxBITMAP_TYPE_BMP},
          Case{"notes.png", wxBITMAP_TYPE_INVALID}})
    {
        SCOPED_TRACE(c.file);
        std::filesystem::remove(CodePicturePath("砖墙", "240砖墙").c_str());
        CString chosen;
        if (c.type == wxBITMAP_TYPE_INVALID)
        {
            chosen = Temp().Path() + "/" + c.file;
            std::ofstream(chosen.c_str()) << "not a picture";
        }
        else
        {
            chosen = WriteImage(c.file, c.type);
        }
        const Nerova::FileOpenHandler previous =
            Nerova::SetFileOpenHandler([&](const Nerova::FileOpenRequest&) { return chosen; });
        Dlg dlg;
        Load(dlg, Dlg::modeModify, m_brickWall);
        DialogScript script;
        CString shownBefore, shownAfter;
        const int result = Run(dlg, script,
                               [&]
                               {
                                   shownBefore = dlg.GetPictureCtrl()->GetPicturePath();
                                   if (c.type == wxBITMAP_TYPE_INVALID)
                                       script.ExpectMessage(kNotAPicture, MessageIcon::Exclamation);
                                   envcat::gui::ClickButton(Button(dlg, "IDC_BTN_SELECTDEMOBMP"));
                                   shownAfter = dlg.GetPictureCtrl()->GetPicturePath();
                                   envcat::gui::ClickButton(dlg.GetExecuteButton());
                               });
        Nerova::SetFileOpenHandler(previous);
        EXPECT_EQ(result, 1);
        const std::string stored = ReadBytes(CodePicturePath("砖墙", "240砖墙"));
        if (c.type == wxBITMAP_TYPE_INVALID)
        {
            EXPECT_TRUE(dlg.m_strDemoBmpPath.empty());
            EXPECT_EQ(shownAfter, shownBefore) << "the shown picture stays";
            EXPECT_TRUE(stored.empty()) << "nothing copied";
            EXPECT_EQ(Composition(m_brickWall).HaveDemoBMP, 0);
            continue;
        }
        EXPECT_EQ(shownAfter, chosen);
        ASSERT_GE(stored.size(), 3u);
        EXPECT_EQ(stored.substr(0, 3), std::string("\xFF\xD8\xFF")) << "a JPEG stream";
        wxImage image;
        EXPECT_TRUE(
            image.LoadFile(Nerova::ToWx(CodePicturePath("砖墙", "240砖墙")), wxBITMAP_TYPE_JPEG));
        EXPECT_EQ(image.GetSize(), wxSize(60, 40));
        EXPECT_EQ(Composition(m_brickWall).HaveDemoBMP, 1);
    }
}

// The picture chooser is captioned in Chinese and its buttons read 打开 and 取消 under
// the C locale the tests run in; a file name typed into it is taken, Cancel takes none.
TEST_F(BSInfoDlgTest, ThePictureChooserSpeaksChineseAndTakesATypedName)
{
    const CString png = WriteImage("typed.png", wxBITMAP_TYPE_PNG);
    const Nerova::FileOpenHandler previous = Nerova::SetFileOpenHandler(nullptr); // wx's own
    Dlg dlg;
    Load(dlg, Dlg::modeModify, m_brickWall);
    DialogScript script;
    CString title, open, cancel, afterCancel;
    Run(dlg, script,
        [&]
        {
            script.ExpectDialog(
                "picture chooser",
                RunModal(
                    [&](wxDialog* chooser)
                    {
                        envcat::gui::ProcessInput();
                        title = Nerova::FromWx(chooser->GetTitle());
                        auto* ok = dynamic_cast<wxButton*>(chooser->FindWindow(wxID_OK));
                        auto* no = dynamic_cast<wxButton*>(chooser->FindWindow(wxID_CANCEL));
                        ASSERT_TRUE(ok && no);
                        open = Nerova::FromWx(ok->GetLabel());
                        cancel = Nerova::FromWx(no->GetLabel());
                        envcat::gui::SaveScreenshot(chooser, "CQvUiBSInfoDlg-chooser");
                        envcat::gui::ClickButton(no);
                    }));
            envcat::gui::ClickButton(Button(dlg, "IDC_BTN_SELECTDEMOBMP"));
            afterCancel = dlg.m_strDemoBmpPath;
            script.ExpectDialog("picture chooser",
                                RunModal(
                                    [&](wxDialog* chooser)
                                    {
                                        envcat::gui::ProcessInput();
                                        // The file name field, as a user clicks into it.
                                        wxTextCtrl* name = nullptr;
                                        std::function<void(wxWindow*)> find = [&](wxWindow* w)
                                        {
                                            for (wxWindow* child : w->GetChildren())
                                            {
                                                if (!name)
                                                    name = dynamic_cast<wxTextCtrl*>(child);
                                                find(child);
                                            }
                                        };
                                        find(chooser);
                                        ASSERT_NE(name, nullptr);
                                        envcat::gui::ClickWindow(name);
                                        envcat::gui::TypeText(png.c_str());
                                        envcat::gui::PressEnter();
                                    }));
            envcat::gui::ClickButton(Button(dlg, "IDC_BTN_SELECTDEMOBMP"));
        });
    Nerova::SetFileOpenHandler(previous);
    EXPECT_EQ(title, CString("选择墙体形象图片"));
    EXPECT_EQ(open, CString("打开"));
    EXPECT_EQ(cancel, CString("取消"));
    EXPECT_TRUE(afterCancel.empty());
    EXPECT_EQ(dlg.m_strDemoBmpPath, png);
}

TEST_F(BSInfoDlgTest, Screenshots)
{
    const CString picture = WriteJpeg("demo.jpg");
    std::filesystem::create_directories((Temp().Path() + "/WallBmp/砖墙").c_str());
    std::filesystem::copy_file(picture.c_str(), CodePicturePath("砖墙", "保温砖墙").c_str());
    struct Case
    {
        int mode;
        const char* name;
    };
    for (const Case& c :
         {Case{Dlg::modeAdd, "CQvUiBSInfoDlg-add"}, Case{Dlg::modeModify, "CQvUiBSInfoDlg-modify"}})
    {
        Dlg dlg;
        Load(dlg, c.mode, m_insulated);
        DialogScript script;
        std::string shot;
        Run(dlg, script,
            [&]
            {
                if (c.mode == Dlg::modeModify)
                {
                    SetBox(dlg, "IDC_EDT_CRXS", "0.40");
                    Press(dlg, "IDC_BTN_CAL_XJ"); // a red corrected cell
                }
                dlg.GetTimbTree()->ExpandAll();
                shot = envcat::gui::SaveScreenshot(&dlg, c.name);
            });
        EXPECT_FALSE(shot.empty());
    }
}
} // namespace
