// The dialog base: DoModal results, data exchange of numbers and texts with the
// toolkit's message, Enter handling, Chinese stock labels, anchors and placement.

#include "CQVDBGlobalSetting.h"
#include "CQvUiPropertyGrid.h"
#include "CQvUiReportControl.h"
#include "GuiInput.h"
#include "GuiTest.h"
#include "QvUiText.h"
#include "TestDialogs.h"

#include <gtest/gtest.h>

#include <climits>
#include <wx/button.h>
#include <wx/textctrl.h>
#include <wx/translation.h>
#include <wx/treectrl.h>

#include <dlfcn.h>
#include <functional>

namespace
{
using envcat::gui::DialogScript;
using envcat::gui::RunModal;

void Click(wxDialog* dlg, int id)
{
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(dlg->FindWindow(id));
    dlg->GetEventHandler()->ProcessEvent(event);
}

// An editable one-column grid with the thickness 240, in the test dialog's placeholder.
CQvUiReportControl* AddThicknessGrid(CTestEditsDlg& dlg)
{
    auto* grid = new CQvUiReportControl;
    if (!grid->CreateInPlaceOf(dlg.GetDlgItem("IDC_PLACE_GRID")))
    {
        delete grid;
        return nullptr;
    }
    grid->AddColumn("厚度(mm)", 80, true);
    grid->AddRow({"240"});
    grid->Populate();
    grid->AllowEdit(true);
    envcat::gui::PumpEvents();
    return grid;
}

class DialogBaseTest : public testing::Test
{
protected:
    CQVContextResourceOverride m_resources{TestResources()};
};

TEST_F(DialogBaseTest, OkTransfersTheEditsAndReturnsOne)
{
    CTestEditsDlg dlg;
    dlg.m_dValue = 1.0 / 3;
    dlg.m_strName = "外墙";
    DialogScript script;
    CString shownValue, shownName, okLabel, cancelLabel;
    script.ExpectDialog(
        "test dialog",
        RunModal(
            [&](wxDialog*)
            {
                shownValue = Nerova::FromWx(dlg.Edit("IDC_EDT_A")->GetValue());
                shownName = Nerova::FromWx(dlg.Edit("IDC_EDT_NAME")->GetValue());
                okLabel = Nerova::FromWx(dlg.FindWindow(wxID_OK)->GetLabel());
                cancelLabel = Nerova::FromWx(dlg.FindWindow(wxID_CANCEL)->GetLabel());
                EXPECT_FALSE(envcat::gui::SaveScreenshot(&dlg, "host_ui_test_dialog").empty());
                dlg.Edit("IDC_EDT_A")->ChangeValue(" 2.75 ");
                dlg.Edit("IDC_EDT_NAME")->ChangeValue(Nerova::ToWx("内墙"));
                Click(&dlg, wxID_OK);
            }));
    EXPECT_EQ(dlg.DoModal(), 1);
    EXPECT_EQ(shownValue, CString("0.333333333333333")); // %.15g
    EXPECT_EQ(shownName, CString("外墙"));
    EXPECT_EQ(okLabel, CString("确定"));
    EXPECT_EQ(cancelLabel, CString("取消"));
    EXPECT_DOUBLE_EQ(dlg.m_dValue, 2.75);
    EXPECT_EQ(dlg.m_strName, CString("内墙"));
}

// What GTK really draws on a button: its label, and whether it shows a GTK stock item
// instead (whose text GTK translates for the process locale on its own).
struct GtkButtonText
{
    CString label;
    bool stock = true;
};

GtkButtonText GtkLabelOf(wxWindow* button)
{
    using GetLabel = const char* (*)(void*);
    using GetBool = int (*)(void*);
    auto label = reinterpret_cast<GetLabel>(dlsym(RTLD_DEFAULT, "gtk_button_get_label"));
    auto stock = reinterpret_cast<GetBool>(dlsym(RTLD_DEFAULT, "gtk_button_get_use_stock"));
    EXPECT_TRUE(label && stock) << "GTK is not loaded";
    if (!label || !stock || !button)
        return {};
    const char* text = label(button->GetHandle());
    return {text ? CString(text) : CString(), stock(button->GetHandle()) != 0};
}

// The template's OK and Cancel carry no label (the toolkit's stock labels); under the
// toolkit's translations of other languages the buttons still read 确定 and 取消, in
// GTK's own label and not as a stock item.
TEST_F(DialogBaseTest, StockButtonsReadChineseWhateverTheToolkitsLanguage)
{
    for (const char* language : {"", "de", "fr", "ja", "zh_CN"})
    {
        SCOPED_TRACE(language);
        if (*language)
        {
            auto* translations = new wxTranslations;
            wxTranslations::Set(translations); // owned by wx from here on
            translations->SetLanguage(language);
            translations->AddStdCatalog();
            if (wxGetTranslation("Cancel") == "Cancel")
            {
                ADD_FAILURE() << "no toolkit translations for " << language << " (wx3.2-i18n)";
                wxTranslations::Set(nullptr);
                continue;
            }
        }
        CTestEditsDlg dlg;
        DialogScript script;
        GtkButtonText ok, cancel;
        script.ExpectDialog("test dialog", RunModal(
                                               [&](wxDialog*)
                                               {
                                                   ok = GtkLabelOf(dlg.FindWindow(wxID_OK));
                                                   cancel = GtkLabelOf(dlg.FindWindow(wxID_CANCEL));
                                                   Click(&dlg, wxID_CANCEL);
                                               }));
        EXPECT_EQ(dlg.DoModal(), 2);
        wxTranslations::Set(nullptr);
        EXPECT_EQ(ok.label, CString("确定"));
        EXPECT_FALSE(ok.stock);
        EXPECT_EQ(cancel.label, CString("取消"));
        EXPECT_FALSE(cancel.stock);
    }
}

TEST_F(DialogBaseTest, CancelReturnsTwoAndTransfersNothing)
{
    CTestEditsDlg dlg;
    dlg.m_dValue = 4;
    DialogScript script;
    script.ExpectDialog("test dialog", RunModal(
                                           [&](wxDialog*)
                                           {
                                               dlg.Edit("IDC_EDT_A")->ChangeValue("abc");
                                               Click(&dlg, wxID_CANCEL);
                                           }));
    EXPECT_EQ(dlg.DoModal(), 2);
    EXPECT_DOUBLE_EQ(dlg.m_dValue, 4);
}

TEST_F(DialogBaseTest, OkWithATextThatIsNotANumberShowsTheMessageAndStaysOpen)
{
    CTestEditsDlg dlg;
    dlg.m_dValue = 4;
    DialogScript script;
    // Not a number, and the non-finite texts the C library would parse as one.
    const char* const refused[] = {"1.5x", "inf", "nan", "-infinity", "0x10", "1e400", "1,5"};
    std::vector<CString> stillOpenWith;
    std::vector<double> valuesAfterFailedOk;
    script.ExpectDialog("test dialog", RunModal(
                                           [&](wxDialog*)
                                           {
                                               for (const char* text : refused)
                                               {
                                                   dlg.Edit("IDC_EDT_A")->ChangeValue(text);
                                                   Click(&dlg, wxID_OK);
                                                   if (dlg.IsModal())
                                                       stillOpenWith.push_back(text);
                                                   valuesAfterFailedOk.push_back(dlg.m_dValue);
                                               }
                                               dlg.Edit("IDC_EDT_A")->ChangeValue("3");
                                               Click(&dlg, wxID_OK);
                                           }));
    for (size_t i = 0; i < std::size(refused); ++i)
        script.ExpectMessage("请输入一个数。", Nerova::MessageIcon::Plain);
    EXPECT_EQ(dlg.DoModal(), 1);
    EXPECT_EQ(stillOpenWith, std::vector<CString>(std::begin(refused), std::end(refused)));
    EXPECT_EQ(valuesAfterFailedOk, std::vector<double>(std::size(refused), 4.0));
    EXPECT_DOUBLE_EQ(dlg.m_dValue, 3);
}

TEST(DialogNumberParse, WholeTextMustBeANumber)
{
    struct Case
    {
        const char* text;
        bool ok;
        double value;
    };
    const Case cases[] = {
        {"1.5", true, 1.5},  {" 1.5\t", true, 1.5},     {"-2e3", true, -2000}, {"", false, 0},
        {"  ", false, 0},    {"1.5x", false, 0},        {"abc", false, 0},     {"1,5", false, 0},
        {"inf", false, 0},   {" -Infinity ", false, 0}, {"nan", false, 0},     {"NAN(1)", false, 0},
        {"1e999", false, 0}, {"0x10", false, 0},        {" 0X1p3", false, 0}};
    for (const Case& c : cases)
    {
        double v = 0;
        EXPECT_EQ(QvUiParseDouble(c.text, v), c.ok) << "\"" << c.text << "\"";
        if (c.ok)
        {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
}

TEST(DialogNumberParse, WholeTextMustBeAnInteger)
{
    const struct
    {
        const char* text;
        bool ok;
        int value;
    } cases[] = {{"12", true, 12},         {" -12\t", true, -12},
                 {"+3", true, 3},          {"", false, 0},
                 {"1.0", false, 0},        {"0x10", false, 0},
                 {"1e3", false, 0},        {"12a", false, 0},
                 {"1 2", false, 0},        {"2147483647", true, INT_MAX},
                 {"2147483648", false, 0}, {"-2147483649", false, 0}};
    for (const auto& c : cases)
    {
        int v = -7;
        EXPECT_EQ(QvUiParseInt(c.text, v), c.ok) << "\"" << c.text << "\"";
        EXPECT_EQ(v, c.ok ? c.value : -7) << c.text;
    }
}

TEST_F(DialogBaseTest, ConsumedEnterTransfersWithoutClosing)
{
    CTestEditsDlg dlg;
    dlg.m_bConsumeEnter = true;
    DialogScript script;
    bool openAfterEnter = false;
    script.ExpectDialog("test dialog", RunModal(
                                           [&](wxDialog*)
                                           {
                                               dlg.Edit("IDC_EDT_A")->ChangeValue("8.5");
                                               wxKeyEvent enter(wxEVT_CHAR_HOOK);
                                               enter.m_keyCode = WXK_RETURN;
                                               dlg.GetEventHandler()->ProcessEvent(enter);
                                               envcat::gui::PumpEvents(3);
                                               openAfterEnter = dlg.IsModal();
                                               Click(&dlg, wxID_CANCEL);
                                           }));
    EXPECT_EQ(dlg.DoModal(), 2);
    EXPECT_TRUE(openAfterEnter);
    EXPECT_EQ(dlg.m_nEnterConsumed, 1);
    EXPECT_DOUBLE_EQ(dlg.m_dValue, 8.5);
}

// Typed and pressed through the X server: Enter in a single-line edit presses the
// default button (OK) only while it is enabled; in a grid cell's editor it commits the
// cell and leaves the dialog open.
TEST_F(DialogBaseTest, EnterInASingleLineEditPressesTheEnabledDefaultButton)
{
    CTestEditsDlg dlg;
    DialogScript script;
    bool openWithOkDisabled = false, openAfterCellEnter = false;
    CString cellAfterEnter;
    script.ExpectDialog("test dialog", RunModal(
                                           [&](wxDialog*)
                                           {
                                               wxWindow* ok = dlg.FindWindow(wxID_OK);
                                               ASSERT_EQ(dlg.GetDefaultItem(), ok);
                                               ok->Disable();
                                               envcat::gui::ClickWindow(dlg.Edit("IDC_EDT_NAME"));
                                               envcat::gui::TypeText("abc");
                                               envcat::gui::PressEnter();
                                               openWithOkDisabled = dlg.IsModal();
                                               ok->Enable();

                                               CQvUiReportControl* grid = AddThicknessGrid(dlg);
                                               ASSERT_NE(grid, nullptr);
                                               envcat::gui::TypeIntoGridCell(grid, 0, 0, "370");
                                               envcat::gui::PressEnter();
                                               openAfterCellEnter = dlg.IsModal();
                                               cellAfterEnter = grid->GetItemText(0, 0);

                                               envcat::gui::ClickWindow(dlg.Edit("IDC_EDT_A"));
                                               envcat::gui::TypeText("6.5");
                                               envcat::gui::PressEnter();
                                               if (dlg.IsModal())
                                                   Click(&dlg, wxID_CANCEL);
                                           }));
    EXPECT_EQ(dlg.DoModal(), 1) << "Enter in the value edit pressed OK";
    EXPECT_TRUE(openWithOkDisabled);
    EXPECT_TRUE(openAfterCellEnter);
    EXPECT_EQ(cellAfterEnter, CString("370"));
    EXPECT_DOUBLE_EQ(dlg.m_dValue, 6.5);
    EXPECT_EQ(dlg.m_strName, CString("abc"));
}

// Pressed through the X server: Esc inside an open cell or item editor ends that edit
// (the typed text is dropped, the old value stays) and leaves the dialog open; the
// next Esc, with no editor open, cancels the dialog.
TEST_F(DialogBaseTest, EscEndsTheOpenEditorFirstAndCancelsOnlyOnTheSecondPress)
{
    struct Editor
    {
        const char* what;
        // Puts the control into the dialog, opens its editor and types into it.
        std::function<void(CTestEditsDlg&)> openAndType;
        std::function<bool()> isEditing;
        std::function<CString()> value;
    };
    CQvUiReportControl* grid = nullptr;
    CQvUiPropertyGrid* props = nullptr;
    wxPGProperty* item = nullptr;
    const Editor editors[] = {
        {"grid cell",
         [&](CTestEditsDlg& dlg)
         {
             grid = AddThicknessGrid(dlg);
             ASSERT_NE(grid, nullptr);
             envcat::gui::TypeIntoGridCell(grid, 0, 0, "370");
         },
         [&] { return grid->IsCellEditControlShown(); }, [&] { return grid->GetItemText(0, 0); }},
        {"property item",
         [&](CTestEditsDlg& dlg)
         {
             props = new CQvUiPropertyGrid;
             ASSERT_TRUE(props->CreateInPlaceOf(dlg.GetDlgItem("IDC_PLACE_GRID")));
             item = props->AddTextItem(props->AddCategory("参数"), "厚度", nullptr, "240");
             envcat::gui::PumpEvents();
             envcat::gui::ClickPropertyValue(props, item);
             envcat::gui::TypeText("370");
         },
         [&] { return props->IsEditorFocused(); }, [&] { return props->GetItemString(item); }},
    };
    for (const Editor& editor : editors)
    {
        SCOPED_TRACE(editor.what);
        CTestEditsDlg dlg;
        DialogScript script;
        bool editingBeforeEsc = false, editingAfterEsc = true, openAfterFirstEsc = false;
        CString valueAfterEsc;
        script.ExpectDialog("test dialog", RunModal(
                                               [&](wxDialog*)
                                               {
                                                   editor.openAndType(dlg);
                                                   editingBeforeEsc = editor.isEditing();
                                                   envcat::gui::PressKey(WXK_ESCAPE);
                                                   openAfterFirstEsc = dlg.IsModal();
                                                   editingAfterEsc = editor.isEditing();
                                                   valueAfterEsc = editor.value();
                                                   if (dlg.IsModal())
                                                       envcat::gui::PressKey(WXK_ESCAPE);
                                                   if (dlg.IsModal())
                                                       Click(&dlg, wxID_OK);
                                               }));
        EXPECT_EQ(dlg.DoModal(), 2) << "the second Esc cancels the dialog";
        EXPECT_TRUE(editingBeforeEsc);
        EXPECT_TRUE(openAfterFirstEsc) << "the first Esc closed the dialog";
        EXPECT_FALSE(editingAfterEsc);
        EXPECT_EQ(valueAfterEsc, CString("240"));
    }
}

// Esc through the X server with no editor open: it cancels the dialog, except while
// its Cancel button is disabled.
TEST_F(DialogBaseTest, EscCancelsUnlessTheCancelButtonIsDisabled)
{
    CTestEditsDlg dlg;
    DialogScript script;
    bool openWithCancelDisabled = false;
    script.ExpectDialog("test dialog", RunModal(
                                           [&](wxDialog*)
                                           {
                                               envcat::gui::ClickWindow(dlg.Edit("IDC_EDT_A"));
                                               dlg.FindWindow(wxID_CANCEL)->Disable();
                                               envcat::gui::PressKey(WXK_ESCAPE);
                                               openWithCancelDisabled = dlg.IsModal();
                                               dlg.FindWindow(wxID_CANCEL)->Enable();
                                               envcat::gui::PressKey(WXK_ESCAPE);
                                               if (dlg.IsModal())
                                                   Click(&dlg, wxID_OK);
                                           }));
    EXPECT_EQ(dlg.DoModal(), 2);
    EXPECT_TRUE(openWithCancelDisabled);
}

TEST_F(DialogBaseTest, ResourceOverrideRestoresThePreviousSet)
{
    wxXmlResource* outer = wxXmlResource::Get();
    {
        CQVContextResourceOverride inner(TestResources());
        EXPECT_EQ(wxXmlResource::Get(), TestResources()->GetResource());
    }
    EXPECT_EQ(wxXmlResource::Get(), outer);
}

TEST_F(DialogBaseTest, AnchorsMoveAndGrowControlsAndPlacementIsKept)
{
    const std::string ini = testing::TempDir() + "ui_placement.ini";
    std::remove(ini.c_str());
    CQVDBGlobalSetting::GetGlobalSetting()->SetIniPath(ini);
    wxRect gridBefore, gridAfter, okBefore, okAfter, editAfter, editBefore;
    wxSize grown;
    {
        CTestResizeDlg dlg;
        DialogScript script;
        script.ExpectDialog("resizable dialog",
                            RunModal(
                                [&](wxDialog*)
                                {
                                    wxWindow* grid = dlg.GetDlgItem("IDC_PLACE_GRID");
                                    wxWindow* ok = dlg.FindWindow(wxID_OK);
                                    wxWindow* edit = dlg.GetDlgItem("IDC_EDT_A");
                                    dlg.SetResize(grid, XTResize::SZ_TOP_LEFT, wxRealPoint(1, 0.5));
                                    dlg.SetResize(ok, XTResize::SZ_BOTTOM_RIGHT,
                                                  XTResize::SZ_BOTTOM_RIGHT);
                                    gridBefore = grid->GetRect();
                                    okBefore = ok->GetRect();
                                    editBefore = edit->GetRect();
                                    dlg.SetClientSize(dlg.GetClientSize() + wxSize(100, 80));
                                    dlg.ApplyResize();
                                    gridAfter = grid->GetRect();
                                    okAfter = ok->GetRect();
                                    editAfter = edit->GetRect();
                                    grown = dlg.GetSize();
                                    Click(&dlg, wxID_CANCEL);
                                }));
        dlg.m_strPlacement = "测试对话框位置";
        EXPECT_EQ(dlg.DoModal(), 2);
    }
    EXPECT_EQ(gridAfter,
              wxRect(gridBefore.x, gridBefore.y, gridBefore.width + 100, gridBefore.height + 40));
    EXPECT_EQ(okAfter, wxRect(okBefore.GetPosition() + wxPoint(100, 80), okBefore.GetSize()));
    EXPECT_EQ(editAfter, editBefore);
    const CString stored =
        CQVDBGlobalSetting::GetGlobalSetting()->GetSysIni("WindowPlacement", "测试对话框位置", "");
    EXPECT_FALSE(stored.empty());

    CTestResizeDlg again;
    DialogScript script;
    wxSize restored;
    script.ExpectDialog("resizable dialog again", RunModal(
                                                      [&](wxDialog*)
                                                      {
                                                          restored = again.GetSize();
                                                          Click(&again, wxID_CANCEL);
                                                      }));
    again.m_strPlacement = "测试对话框位置";
    EXPECT_EQ(again.DoModal(), 2);
    EXPECT_EQ(restored, grown);
}

// GTK's own answer for a window: the frame a window manager draws gets a resize
// border only when the GDK window asks for one (GDK_DECOR_ALL or GDK_DECOR_RESIZEH).
bool GtkSaysResizable(wxWindow* window)
{
    using GetWindow = void* (*)(void*);
    using GetDecorations = int (*)(void*, int*);
    auto gdkWindowOf = reinterpret_cast<GetWindow>(dlsym(RTLD_DEFAULT, "gtk_widget_get_window"));
    auto decorations =
        reinterpret_cast<GetDecorations>(dlsym(RTLD_DEFAULT, "gdk_window_get_decorations"));
    EXPECT_TRUE(gdkWindowOf && decorations) << "GTK is not loaded";
    if (!gdkWindowOf || !decorations)
        return false;
    void* gdkWindow = gdkWindowOf(window->GetHandle());
    int decor = 0;
    if (!gdkWindow || !decorations(gdkWindow, &decor))
        return false;
    const int kDecorAll = 1 << 0, kDecorResizeH = 1 << 2;
    return (decor & (kDecorAll | kDecorResizeH)) != 0;
}

TEST_F(DialogBaseTest, ResizableDialogIsCreatedResizableEvenWhenItsTemplateIsNot)
{
    bool resizable = false, plainResizable = true;
    {
        CTestResizeDlg dlg; // the template has no wxRESIZE_BORDER
        DialogScript script;
        script.ExpectDialog("resizable dialog", RunModal(
                                                    [&](wxDialog*)
                                                    {
                                                        resizable = GtkSaysResizable(&dlg);
                                                        Click(&dlg, wxID_CANCEL);
                                                    }));
        EXPECT_EQ(dlg.DoModal(), 2);
    }
    EXPECT_TRUE(resizable);
    CTestEditsDlg plain;
    DialogScript script;
    script.ExpectDialog("plain dialog", RunModal(
                                            [&](wxDialog*)
                                            {
                                                plainResizable = GtkSaysResizable(&plain);
                                                Click(&plain, wxID_CANCEL);
                                            }));
    EXPECT_EQ(plain.DoModal(), 2);
    EXPECT_FALSE(plainResizable) << "a plain dialog keeps its fixed frame";
}

// A dialog whose tree reports deleted items to a handler that reads a member: the tree
// is destroyed with the dialog, after the derived part is gone.
class CTreeOwnerDlg : public CDialog
{
public:
    explicit CTreeOwnerDlg(bool* pDerivedGone, int* pLateCalls)
        : CDialog("IDD_TEST_EDITS"), m_pDerivedGone(pDerivedGone), m_pLateCalls(pLateCalls)
    {
    }
    ~CTreeOwnerDlg() override { *m_pDerivedGone = true; }

    bool OnInitDialog() override
    {
        CDialog::OnInitDialog();
        auto* tree = new wxTreeCtrl(this, wxID_ANY);
        const wxTreeItemId root = tree->AddRoot("root");
        tree->AppendItem(root, "a");
        tree->Bind(wxEVT_TREE_DELETE_ITEM,
                   [gone = m_pDerivedGone, late = m_pLateCalls](wxTreeEvent&)
                   {
                       if (*gone)
                           ++*late;
                   });
        return true;
    }

    bool* m_pDerivedGone;
    int* m_pLateCalls;
};

TEST_F(DialogBaseTest, NoHandlerOfADerivedDialogRunsAfterItIsGone)
{
    bool derivedGone = false;
    int lateCalls = 0;
    {
        CTreeOwnerDlg dlg(&derivedGone, &lateCalls);
        DialogScript script;
        script.ExpectDialog("tree owner", RunModal([&](wxDialog*) { Click(&dlg, wxID_CANCEL); }));
        EXPECT_EQ(dlg.DoModal(), 2);
    }
    EXPECT_TRUE(derivedGone);
    EXPECT_EQ(lateCalls, 0);
}
} // namespace
