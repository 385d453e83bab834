// The construction browser open on a shared PostgreSQL catalog while the server ends
// its session (a restart, an administrator): the next click fails with the database
// error box, the click after it works on a new connection. Runs where a test server
// is given (ENVCAT_TEST_PG).

#include "CQvUiBSListDlg.h"
#include "CatalogBuilder.h"
#include "CatalogTestDb.h"
#include "GuiInput.h"
#include "GuiTest.h"

#include <gtest/gtest.h>
#include <wx/button.h>

#include <cstdlib>

namespace
{
using envcat::gui::DialogScript;
using envcat::gui::RunModal;

class BSListDlgReconnectTest : public envcat_test::CatalogDbTest
{
protected:
    void SetUp() override
    {
        const char* server = std::getenv("ENVCAT_TEST_PG");
        if (!server || !*server)
            GTEST_SKIP() << "needs a PostgreSQL server (ENVCAT_TEST_PG)";
        // This suite's other tests run on SQLite; this one on the server.
        ::setenv("ENVCAT_TEST_ENGINE", "postgresql", 1);
        m_engineSet = true;
        CatalogDbTest::SetUp();
        envcat_test::CatalogBuilder b(Db());
        const int walls = b.Category("外墙", 1);
        m_brick = b.Type("砖墙", walls);
        m_b240 = b.Wall("砖墙240", m_brick, b.Material("粘土砖", 0.81, 1800, 1.05), 240);
    }
    void TearDown() override
    {
        // A skipped set-up made no catalog to tear down.
        if (!m_engineSet)
            return;
        ::unsetenv("ENVCAT_TEST_ENGINE");
        CatalogDbTest::TearDown();
    }

    void EndCatalogSession()
    {
        Tavrel::CADODatabase admin;
        ASSERT_EQ(admin.Open(Uri()), 1) << admin.GetLastError();
        ASSERT_EQ(envcat_test::EndServerSession(*Db(), admin), "");
    }

    bool m_engineSet = false;
    int m_brick = 0, m_b240 = 0;
};

TEST_F(BSListDlgReconnectTest, TheClickAfterALostConnectionFailsAndTheNextOneWorks)
{
    CQvUiBSListDlg dlg;
    dlg.m_bsCode.ID = m_b240;
    DialogScript script;
    script.ExpectDialog("construction browser",
                        RunModal(
                            [&](wxDialog*)
                            {
                                ASSERT_EQ(dlg.GetNameGrid()->GetRowCount(), 1);
                                EndCatalogSession();
                                // The copy that finds the connection lost: the box as
                                // for any database error, nothing copied.
                                script.ExpectMessage(Nerova::kDatabaseErrorText,
                                                     Nerova::MessageIcon::Stop);
                                envcat::gui::ClickButton(dlg.GetCopyButton());
                                envcat::gui::PumpEvents();
                                EXPECT_EQ(script.Messages().size(), 1u);
                                EXPECT_EQ(dlg.GetNameGrid()->GetRowCount(), 1);
                                // The next click connects again and copies.
                                envcat::gui::ClickButton(dlg.GetCopyButton());
                                envcat::gui::PumpEvents();
                                EXPECT_EQ(dlg.GetNameGrid()->GetRowCount(), 2);
                                envcat::gui::SaveScreenshot(&dlg, "bslist-reconnected");
                                dlg.EndDialog(Nerova::IDCANCEL);
                            }));
    dlg.DoModal();
    EXPECT_EQ(script.Messages().size(), 1u) << "only the first click failed";
    EXPECT_GT(CQVBSCode::HasBSCode("复件 砖墙240"), 0);
    EXPECT_FALSE(Db()->IsConnectionLost());
}

// OK pressed after the connection was lost reads the construction again: the read
// that fails is a database error, not a deleted construction, and the browser stays
// open on it; the next Enter hands it back.
TEST_F(BSListDlgReconnectTest, EnterAfterALostConnectionIsADatabaseErrorThenHandsBack)
{
    CQvUiBSListDlg dlg;
    dlg.m_bsCode.ID = m_b240;
    DialogScript script;
    int result = 0;
    script.ExpectDialog("construction browser",
                        RunModal(
                            [&](wxDialog*)
                            {
                                EndCatalogSession();
                                script.ExpectMessage(Nerova::kDatabaseErrorText,
                                                     Nerova::MessageIcon::Stop);
                                dlg.GetNameGrid()->SetFocus();
                                envcat::gui::PressEnter();
                                envcat::gui::PumpEvents();
                                EXPECT_TRUE(dlg.IsModal());
                                EXPECT_EQ(dlg.m_bsCode.ID, m_b240);
                                envcat::gui::PressEnter();
                                envcat::gui::PumpEvents();
                                if (dlg.IsModal())
                                {
                                    ADD_FAILURE() << "the second Enter did not hand back";
                                    dlg.EndDialog(Nerova::IDCANCEL);
                                }
                            }));
    result = dlg.DoModal();
    EXPECT_EQ(result, Nerova::IDOK);
    EXPECT_EQ(dlg.m_wallData.BSCId, m_b240);
    EXPECT_EQ(script.Messages().size(), 1u);
}
} // namespace
