// Property-grid helpers: printf number formats, bound texts written before the
// dialog's change handler runs, choice lists.

#include "CQvUiPropertyGrid.h"
#include "GuiInput.h"
#include "GuiTest.h"
#include "QvUiText.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/uiaction.h>

namespace
{
class PropertyGridTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "grid");
        auto* placeholder = new wxPanel(m_frame, wxID_ANY, wxPoint(5, 5), wxSize(300, 200));
        m_grid = new CQvUiPropertyGrid;
        ASSERT_TRUE(m_grid->CreateInPlaceOf(placeholder));
        m_grid->ApplyTheme(Nerova::GetPropertyTheme());
        m_frame->Show();
    }
    void TearDown() override
    {
        m_frame->Destroy();
        envcat::gui::PumpEvents(3);
    }

    wxFrame* m_frame = nullptr;
    CQvUiPropertyGrid* m_grid = nullptr;
};

TEST_F(PropertyGridTest, NumberItemsUseThePrintfFormat)
{
    wxPGProperty* params = m_grid->AddCategory("参数");
    wxPGProperty* gmd = m_grid->AddNumberItem(params, "干密度(kg/m^3)", 1800);
    wxPGProperty* drxs = m_grid->AddNumberItem(params, "导热系数(W/m*K)", 0.5, "%0.3f");
    wxPGProperty* brr = m_grid->AddNumberItem(params, "比热容(kJ/kg*K)", 1.23456, "%0.3f");
    EXPECT_EQ(m_grid->GetDisplayedText(gmd), CString("1800"));
    EXPECT_EQ(m_grid->GetDisplayedText(drxs), CString("0.500"));
    EXPECT_EQ(m_grid->GetDisplayedText(brr), CString("1.235"));
    EXPECT_DOUBLE_EQ(m_grid->GetItemNumber(brr), 1.23456) << "the value keeps its digits";
    m_grid->SetItemNumber(drxs, 0.0456);
    EXPECT_EQ(m_grid->GetDisplayedText(drxs), CString("0.046"));
    EXPECT_EQ(m_grid->FindItem("比热容(kJ/kg*K)"), brr);
    EXPECT_EQ(m_grid->FindItem("无"), nullptr);
}

TEST_F(PropertyGridTest, BoundTextIsWrittenBeforeTheDialogHandlerRuns)
{
    CString typeName = "砖墙";
    wxPGProperty* category = m_grid->AddCategory("围护结构");
    wxPGProperty* type = m_grid->AddTextItem(category, "类型", &typeName);
    wxPGProperty* free = m_grid->AddTextItem(category, "大类", nullptr, "外墙");
    EXPECT_EQ(m_grid->GetItemString(type), CString("砖墙"));
    EXPECT_EQ(m_grid->GetItemString(free), CString("外墙"));
    CString seenInHandler;
    int changes = 0;
    m_frame->Bind(wxEVT_PG_CHANGED,
                  [&](wxPropertyGridEvent& e)
                  {
                      ++changes;
                      if (e.GetProperty() == type)
                          seenInHandler = typeName;
                  });
    m_grid->ChangePropertyValue(type, Nerova::ToWx("混凝土墙")); // as the user would
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(typeName, CString("混凝土墙"));
    EXPECT_EQ(seenInHandler, CString("混凝土墙"));

    typeName = "加气混凝土";
    m_grid->UpdateBoundItems();
    EXPECT_EQ(m_grid->GetItemString(type), CString("加气混凝土"));
    EXPECT_EQ(changes, 1) << "program updates are quiet";
}

TEST_F(PropertyGridTest, ChoiceItemsOfferTheirListAndKeepTheirText)
{
    CString name = "水泥砂浆";
    wxPGProperty* item =
        m_grid->AddChoiceItem(m_grid->AddCategory("基本信息"), "材质名称", &name, {});
    EXPECT_EQ(m_grid->GetItemString(item), CString("水泥砂浆"));
    m_grid->SetChoices(item, {"石灰砂浆", "水泥砂浆"});
    EXPECT_EQ(m_grid->GetChoiceTexts(item), (std::vector<CString>{"石灰砂浆", "水泥砂浆"}));
    EXPECT_EQ(m_grid->GetItemString(item), CString("水泥砂浆"));
    m_grid->ChangePropertyValue(item, Nerova::ToWx("石灰砂浆"));
    EXPECT_EQ(name, CString("石灰砂浆"));
}

TEST_F(PropertyGridTest, TypedValuesAreTakenByCommitPendingEditWithoutEnter)
{
    CString name = "砖";
    wxPGProperty* params = m_grid->AddCategory("参数");
    wxPGProperty* nameItem = m_grid->AddTextItem(params, "材质名称", &name);
    wxPGProperty* gmd = m_grid->AddNumberItem(params, "干密度(kg/m^3)", 1800);
    int changes = 0;
    m_frame->Bind(wxEVT_PG_CHANGED, [&](wxPropertyGridEvent&) { ++changes; });
    envcat::gui::PumpEvents();

    envcat::gui::ClickPropertyValue(m_grid, gmd);
    envcat::gui::TypeText("25");
    EXPECT_DOUBLE_EQ(m_grid->GetItemNumber(gmd), 1800) << "typed, not committed yet";
    EXPECT_TRUE(m_grid->CommitPendingEdit());
    EXPECT_DOUBLE_EQ(m_grid->GetItemNumber(gmd), 25);
    EXPECT_EQ(changes, 1);

    envcat::gui::ClickPropertyValue(m_grid, nameItem);
    envcat::gui::TypeText("brick");
    EXPECT_EQ(name, CString("砖"));
    EXPECT_TRUE(m_grid->CommitPendingEdit());
    EXPECT_EQ(name, CString("brick")) << "the bound string too";
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(m_grid->CommitPendingEdit()) << "nothing pending";
    EXPECT_EQ(changes, 2);
}

// Letters typed into a number item give one box naming the item (not wx's English
// "Validation conflict" box besides the host's, and wx's character filter, which keeps
// only the first letter, is not used); the editor keeps what was typed and the
// item its old value, until the text is corrected.
TEST_F(PropertyGridTest, TextThatIsNotANumberIsRefusedWithTheHostMessage)
{
    wxPGProperty* params = m_grid->AddCategory("参数");
    wxPGProperty* gmd = m_grid->AddNumberItem(params, "干密度(kg/m^3)", 1800);
    wxPGProperty* other = m_grid->AddNumberItem(params, "比热容", 1.05);
    envcat::gui::PumpEvents();
    for (const char* commit : {"CommitPendingEdit", "Enter", "a click on another item"})
    {
        SCOPED_TRACE(commit);
        envcat::gui::ClickPropertyValue(m_grid, gmd);
        envcat::gui::TypeText("abc");
        envcat::gui::DialogScript script;
        script.ExpectMessage("干密度(kg/m^3)：请输入一个数。", Nerova::MessageIcon::Plain);
        if (commit[0] == 'C')
            EXPECT_FALSE(m_grid->CommitPendingEdit());
        else if (commit[0] == 'E')
            envcat::gui::PressEnter(); // the user's own commit: no English wx box either
        else
            envcat::gui::ClickPropertyValue(m_grid, other);
        EXPECT_EQ(script.Messages().size(), 1u) << "one box";
        EXPECT_DOUBLE_EQ(m_grid->GetItemNumber(gmd), 1800) << "the old value stays";
        EXPECT_EQ(m_grid->GetSelection(), gmd) << "on the item to correct";
        auto* editor = dynamic_cast<wxTextCtrl*>(m_grid->GetEditorControl());
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->GetValue(), "abc") << "what was typed is kept";
        // Corrected, it is taken.
        envcat::gui::ClickWindow(editor);
        envcat::gui::TypeText("1700");
        EXPECT_TRUE(m_grid->CommitPendingEdit());
        EXPECT_DOUBLE_EQ(m_grid->GetItemNumber(gmd), 1700);
        m_grid->SetItemNumber(gmd, 1800);
    }
}

// With the keyboard on the grid and an item selected, a typed character opens that
// item's editor with the character; Enter commits it. Items without text to type (a
// read-only number, a choice list) keep their value.
TEST_F(PropertyGridTest, TypingOnASelectedItemStartsEditingIt)
{
    CString name = "砖";
    const CString firstChoice = "石灰砂浆";
    wxPGProperty* params = m_grid->AddCategory("参数");
    wxPGProperty* text = m_grid->AddTextItem(params, "材质名称", &name);
    wxPGProperty* number = m_grid->AddNumberItem(params, "干密度(kg/m^3)", 1800);
    wxPGProperty* readOnly = m_grid->AddNumberItem(params, "导热系数(W/m*K)", 0.81, "%0.3f", true);
    wxPGProperty* choice = m_grid->AddChoiceItem(params, "材质类型", nullptr,
                                                 {firstChoice, "水泥砂浆"}, false, firstChoice);
    envcat::gui::PumpEvents();
    // Keys go to the window under the pointer: rest it on the frame, off the grid.
    envcat::gui::MovePointer(m_frame->GetScreenPosition() + wxPoint(320, 100));
    struct Case
    {
        wxPGProperty* item;
        CString after; // the item's text once Enter was pressed
    };
    const Case cases[] = {{text, "7"}, {number, "7"}, {readOnly, "0.810"}, {choice, firstChoice}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.item->GetLabel().utf8_string());
        m_grid->SelectProperty(c.item, false);
        m_grid->SetFocus();
        envcat::gui::ProcessInput();
        ASSERT_EQ(wxWindow::FindFocus(), m_grid) << "the grid itself, no editor";
        envcat::gui::TypeText("7", false);
        envcat::gui::PressEnter();
        EXPECT_EQ(m_grid->GetDisplayedText(c.item), c.after);
    }
    EXPECT_EQ(name, CString("7")) << "the bound string too";
}
} // namespace
