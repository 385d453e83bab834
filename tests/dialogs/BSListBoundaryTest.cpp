// The browser's context-menu entry for the boundary of the current type: the dialog
// shows what the category has, the user picks a side with the arrow keys and types the
// temperature of an unheated space, OK stores the type's own boundary; a temperature
// that is no number is refused and the dialog stays; "the same as the category" removes
// the type's own row.

#include "CQVBoundary.h"
#include "CQvUiBSBoundaryDlg.h"
#include "CQvUiBSListDlg.h"
#include "CatalogBuilder.h"
#include "CatalogTestDb.h"
#include "DialogResources.h"
#include "GuiInput.h"
#include "GuiTest.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <functional>

namespace
{
using envcat::gui::DialogScript;
using Dlg = CQvUiBSListDlg;

// A click on a choice, as the user makes it (on its round button, at the left).
void ClickItem(CQvUiBSBoundaryDlg* dlg, int row)
{
    wxWindow* button = dlg->GetChoice(row);
    envcat::gui::ClickWindow(button, wxPoint(8, button->GetSize().y / 2));
}

class BSListBoundaryTest : public envcat_test::CatalogDbTest
{
protected:
    void SetUp() override
    {
        CatalogDbTest::SetUp();
        envcat_test::CatalogBuilder b(Db());
        m_floors = b.Category("楼板", 1);
        m_type = b.Type("钢筋混凝土楼板", m_floors);
        m_floor = b.Wall("120楼板", m_type, b.Material("钢筋混凝土", 1.74, 2500, 0.92), 120);
        ASSERT_TRUE(CQVBoundary::Store(CQVBoundary::kCategory, m_floors,
                                       ElementBoundary{ElementBoundary::Kind::Interior}, Db()));
    }

    // Opens the browser on the floor, chooses the menu entry inside its modal loop and
    // runs `act` inside the boundary dialog's, then closes the browser.
    void ChooseBoundary(const std::function<void(CQvUiBSBoundaryDlg*, DialogScript&)>& act)
    {
        Dlg dlg;
        dlg.m_bsCode.ID = m_floor;
        DialogScript script;
        script.ExpectDialog(
            "construction browser",
            envcat::gui::RunModal(
                [&](wxDialog*)
                {
                    script.ExpectDialog("boundary",
                                        envcat::gui::RunModal(
                                            [&](wxDialog* d)
                                            {
                                                auto* b = dynamic_cast<CQvUiBSBoundaryDlg*>(d);
                                                ASSERT_NE(b, nullptr);
                                                act(b, script);
                                                if (b->IsModal())
                                                    b->EndDialog(2);
                                            }));
                    EXPECT_TRUE(
                        dlg.GetNameGrid()->GetContextMenu().SendCommand(ID_QVMENU_BOUNDARY));
                    dlg.EndDialog(Nerova::IDCANCEL);
                }));
        dlg.DoModal();
    }

    ElementBoundary Stored()
    {
        ElementBoundary b;
        EXPECT_TRUE(CQVBoundary::ReadForConstruction(m_floor, b, Db()));
        return b;
    }

    int m_floors = 0, m_type = 0, m_floor = 0;
    CQVContextResourceOverride m_resources{Nerova::GetDialogsResourceModule()};
};

TEST_F(BSListBoundaryTest, KeyboardSetsAnUnheatedSpaceAndRefusesATemperatureThatIsNoNumber)
{
    ChooseBoundary(
        [&](CQvUiBSBoundaryDlg* b, DialogScript& script)
        {
            // It opens on the category's side, the temperature off.
            EXPECT_EQ(b->GetSelection(), 0);
            EXPECT_FALSE(b->GetTemperature()->IsEnabled());
            const wxString label = b->GetDlgItemAs<wxStaticText>("IDC_STATIC_TYPE")->GetLabel();
            EXPECT_NE(label.ToStdString(wxConvUTF8).find("采暖房间"), std::string::npos);
            // A click on the first choice, then Down three times: the unheated space; its
            // temperature comes on.
            ClickItem(b, 0);
            for (int i = 0; i < 3; ++i)
                envcat::gui::PressKey(WXK_DOWN);
            EXPECT_EQ(b->GetSelection(), 3);
            EXPECT_TRUE(b->GetTemperature()->IsEnabled());
            envcat::gui::ClickWindow(b->GetTemperature());
            envcat::gui::TypeText("abc");
            script.ExpectMessage(CQvUiBSBoundaryDlg::kTemperatureRefusedText,
                                 Nerova::MessageIcon::Exclamation);
            envcat::gui::PressEnter();
            EXPECT_TRUE(b->IsModal()) << "the dialog stays for a temperature that is no number";
            envcat::gui::TypeText("5");
            EXPECT_FALSE(envcat::gui::SaveScreenshot(b, "bs-boundary").empty());
            envcat::gui::PressEnter();
            EXPECT_FALSE(b->IsModal());
        });
    const ElementBoundary b = Stored();
    EXPECT_EQ(b.Side, ElementBoundary::Kind::Unheated);
    EXPECT_EQ(b.TemperatureC, 5.0);
}

TEST_F(BSListBoundaryTest, TheSameAsTheCategoryRemovesTheTypesOwnAndCancelChangesNothing)
{
    ASSERT_TRUE(CQVBoundary::Store(CQVBoundary::kType, m_type, ElementBoundary(), Db()));
    ChooseBoundary(
        [&](CQvUiBSBoundaryDlg* b, DialogScript&)
        {
            EXPECT_EQ(b->GetSelection(), 1) << "the type's own: outdoor air";
            envcat::gui::ClickButton(dynamic_cast<wxButton*>(b->FindWindow(wxID_CANCEL)));
        });
    EXPECT_EQ(Stored().Side, ElementBoundary::Kind::Exterior);
    ChooseBoundary(
        [&](CQvUiBSBoundaryDlg* b, DialogScript&)
        {
            ClickItem(b, 0);
            EXPECT_EQ(b->GetSelection(), 0);
            envcat::gui::ClickButton(dynamic_cast<wxButton*>(b->FindWindow(wxID_OK)));
        });
    EXPECT_EQ(Stored().Side, ElementBoundary::Kind::Interior) << "the category's again";
    std::map<int, ElementBoundary> own;
    ASSERT_TRUE(CQVBoundary::ReadAll(CQVBoundary::kType, own, Db()));
    EXPECT_TRUE(own.empty());
}
} // namespace
