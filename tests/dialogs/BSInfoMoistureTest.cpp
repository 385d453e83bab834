// The construction editor's moisture line: both checks under the results, following
// every change of a layer or coefficient, and "not possible" with the reason when a
// material has no vapour data.

#include "CQVBSDataAdmin.h"
#include "CQVTimberingVapour.h"
#include "CQvUiBSInfoDlg.h"
#include "CatalogBuilder.h"
#include "CatalogTestDb.h"
#include "DialogResources.h"
#include "GuiInput.h"
#include "GuiTest.h"
#include "QvUiText.h"

#include <gtest/gtest.h>
#include <wx/arrstr.h>

#include <algorithm>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

namespace
{
using Dlg = CQvUiBSInfoDlg;

class BSInfoMoistureTest : public envcat_test::CatalogDbTest
{
protected:
    void SetUp() override
    {
        CatalogDbTest::SetUp();
        envcat_test::CatalogBuilder b(Db());
        const int type = b.Type("砖墙", b.Category("外墙", 1));
        m_mortar = b.Material("水泥砂浆", 0.93, 1800, 1.05);
        m_eps = b.Material("EPS板", 0.039, 20, 1.38);
        m_brick = b.Material("粘土砖", 0.81, 1800, 1.05);
        m_wall = b.Code("保温砖墙", type, FormatString("%d,%d,%d", m_mortar, m_eps, m_brick),
                        "20,80,240", "1.00,1.00,1.00");
        for (const auto& [id, mu] : {std::pair{m_mortar, 2.1e-5}, std::pair{m_brick, 1.05e-4}})
        {
            CQVTimberingVapour v;
            v.TimberingId = id;
            v.Permeability = mu;
            ASSERT_TRUE(CQVTimberingVapour::Store(v));
        }
    }

    // Opens the editor on the construction, runs act inside its modal loop, cancels it.
    void Run(const std::function<void(Dlg&)>& act)
    {
        Dlg dlg;
        dlg.m_nMode = Dlg::modeModify;
        dlg.m_bsCode.ReadData(m_wall, nullptr);
        dlg.m_bsType.ReadData(dlg.m_bsCode.BSTId, nullptr);
        dlg.m_bsCategory.ReadData(dlg.m_bsType.BSDLId, nullptr);
        long id = m_wall;
        CQVBSDataAdmin admin;
        admin.GetBS(dlg.m_boundingStructure, id);
        dlg.m_crXs.Init();
        envcat::gui::DialogScript script;
        script.ExpectDialog("construction editor", envcat::gui::RunModal(
                                                       [&](wxDialog*)
                                                       {
                                                           envcat::gui::ProcessInput();
                                                           act(dlg);
                                                           if (dlg.IsModal())
                                                               dlg.EndDialog(Nerova::IDCANCEL);
                                                       }));
        dlg.DoModal();
    }

    // The whole line (the label may show it on more than one).
    static std::string Line(Dlg& dlg)
    {
        return Nerova::FromWx(XRCCTRL(dlg, "IDC_STC_MOISTURE", wxStaticText)->GetToolTipText());
    }

    int m_mortar = 0, m_eps = 0, m_brick = 0, m_wall = 0;
    CQVContextResourceOverride m_resources{Nerova::GetDialogsResourceModule()};
};

TEST_F(BSInfoMoistureTest, TheLineSaysWhyAndFollowsTheCoefficients)
{
    std::string missing, withData, colder;
    Run(
        [&](Dlg& dlg)
        {
            missing = Line(dlg);
            CQVTimberingVapour eps;
            eps.TimberingId = m_eps;
            eps.Permeability = 1.2e-5;
            eps.MaxGain = 15.0;
            ASSERT_TRUE(CQVTimberingVapour::Store(eps));
            // Typing into the inner coefficient box re-evaluates, moisture line included.
            wxTextCtrl* inner = XRCCTRL(dlg, "IDC_EDT_HRXS_NBM", wxTextCtrl);
            envcat::gui::ClickWindow(inner);
            envcat::gui::TypeText("8.7");
            envcat::gui::ProcessInput();
            withData = Line(dlg);
            envcat::gui::ClickWindow(inner);
            envcat::gui::TypeText("2");
            envcat::gui::ProcessInput();
            colder = Line(dlg);
        });
    EXPECT_NE(missing.find("内部冷凝：无法验算（材料「EPS板」没有蒸汽渗透系数"), std::string::npos)
        << missing;
    EXPECT_NE(missing.find("防潮验算：内表面 "), std::string::npos) << missing;
    EXPECT_NE(withData.find("内部冷凝：冷凝计算界面不冷凝，满足"), std::string::npos) << withData;
    // A small inner coefficient puts a large resistance before the wall: the inner
    // surface gets colder than with 8.7.
    EXPECT_NE(colder, withData);
    EXPECT_NE(colder.find("防潮验算：内表面 "), std::string::npos) << colder;
}
// A long line (here the reason a check cannot be made) was cut off at the buttons
// beside it. It is broken onto two or three lines, each whole in the room the line
// has, left of the buttons; the tooltip keeps the whole line.
TEST_F(BSInfoMoistureTest, ALongLineIsShownWholeBesideTheButtons)
{
    std::vector<int> widths;
    int room = 0;
    bool clearOfButton = false;
    std::string tip, shown;
    Run(
        [&](Dlg& dlg)
        {
            wxStaticText* line = XRCCTRL(dlg, "IDC_STC_MOISTURE", wxStaticText);
            wxWindow* button = XRCCTRL(dlg, "IDC_BTN_EXECUTE", wxWindow);
            envcat::gui::ProcessInput();
            shown = Nerova::FromWx(line->GetLabel());
            tip = Line(dlg);
            room = line->GetSize().x;
            for (const wxString& part : wxSplit(line->GetLabel(), '\n', 0))
            {
                int w = 0;
                line->GetTextExtent(part, &w, nullptr);
                widths.push_back(w);
            }
            clearOfButton = line->GetRect().GetRight() < button->GetRect().GetLeft();
            envcat::gui::SaveScreenshot(&dlg, "bsinfo-moisture-long");
        });
    ASSERT_NE(tip.find("无法验算（材料「EPS板」没有蒸汽渗透系数"), std::string::npos) << tip;
    for (int w : widths)
        EXPECT_LE(w, room) << shown;
    EXPECT_GE(widths.size(), 2u) << shown;
    EXPECT_LE(widths.size(), 3u) << shown;
    EXPECT_TRUE(clearOfButton);
    std::string joined = shown;
    joined.erase(std::remove(joined.begin(), joined.end(), '\n'), joined.end());
    EXPECT_EQ(joined, tip) << "nothing of the line left out";
}
} // namespace
