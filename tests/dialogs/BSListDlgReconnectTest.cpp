// The construction browser open on a shared PostgreSQL catalog while the server ends
// its session (a restart, an administrator): the next click fails with the database
// error box, the click after it works on a new connection. Runs where a test server
// is given (ENVCAT_TEST_PG).

#include "CQVDBGlobalSetting.h"
#include "CQvUiBSListDlg.h"
#include "CatalogBuilder.h"
#include "CatalogHistory.h"
#include "CatalogRoles.h"
#include "CatalogTestDb.h"
#include "GuiInput.h"
#include "GuiTest.h"

#include <gtest/gtest.h>
#include <wx/button.h>

#include <wx/uiaction.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <unistd.h>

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
                                // The copy that finds the connection lost: the box of
                                // a database error naming the cause, nothing copied.
                                script.ExpectMessage(std::string(Nerova::kDatabaseErrorText) +
                                                         "\n" + Nerova::kConnectionLostText,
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
                                script.ExpectMessage(std::string(Nerova::kDatabaseErrorText) +
                                                         "\n" + Nerova::kConnectionLostText,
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

// A backend that stops answering while the browser is open must not freeze the dialog
// for the statement timeout plus five seconds, say only "操作数据库时出错！", and run the
// clicks and keys given meanwhile afterwards (an Esc would close the browser). The
// click is answered within the interactive bound, the box names the cause, the Esc pressed
// during the wait is dropped, and the next click works on a new connection.
TEST_F(BSListDlgReconnectTest, AFrozenServerAnswersTheClickInTimeAndDropsInputGivenMeanwhile)
{
    CQVDBGlobalSetting* settings = CQVDBGlobalSetting::GetGlobalSetting();
    ASSERT_EQ(settings->WriteSysIni("Database", "InteractiveTimeout", "2"), 1);
    ASSERT_EQ(settings->OpenDatabase(Uri()), 1) << settings->GetLastError();
    Tavrel::ResultSet rs;
    ASSERT_EQ(Db()->Query("select pg_backend_pid() as p", {}, rs), 1) << Db()->GetLastError();
    int backend = 0;
    ASSERT_TRUE(Tavrel::ToInt(rs.cells[0], backend));

    CQvUiBSListDlg dlg;
    dlg.m_bsCode.ID = m_b240;
    DialogScript script;
    double waited = 0;
    script.ExpectDialog(
        "construction browser",
        RunModal(
            [&](wxDialog*)
            {
                ASSERT_EQ(::kill(backend, SIGSTOP), 0);
                script.ExpectMessage(std::string(Nerova::kDatabaseErrorText) + "\n" +
                                         Nerova::kServerNoAnswerText,
                                     Nerova::MessageIcon::Stop);
                // The click and, right behind it, an Esc: both reach the queue before
                // the click's work begins, so the Esc arrives while it waits.
                wxButton* copy = dlg.GetCopyButton();
                wxUIActionSimulator& sim = envcat::gui::Simulator();
                const wxPoint centre =
                    copy->ClientToScreen(wxPoint(copy->GetSize().x / 2, copy->GetSize().y / 2));
                sim.MouseMove(centre);
                envcat::gui::ProcessInput();
                const auto start = std::chrono::steady_clock::now();
                sim.MouseClick();
                sim.Char(WXK_ESCAPE);
                envcat::gui::WaitUntil([&] { return !script.Messages().empty(); }, 20000);
                waited =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                envcat::gui::ProcessInput();
                ::kill(backend, SIGCONT);
                EXPECT_TRUE(dlg.IsModal()) << "the Esc given during the wait closed the browser";
                EXPECT_EQ(dlg.GetNameGrid()->GetRowCount(), 1);
                // The next click connects again and copies.
                envcat::gui::ClickButton(copy);
                envcat::gui::PumpEvents();
                EXPECT_EQ(dlg.GetNameGrid()->GetRowCount(), 2);
                if (dlg.IsModal())
                    dlg.EndDialog(Nerova::IDCANCEL);
            }));
    dlg.DoModal();
    ::kill(backend, SIGCONT);
    EXPECT_EQ(script.Messages().size(), 1u);
    EXPECT_GE(waited, 1.9);
    EXPECT_LT(waited, 6.0) << "the dialog waited for the batch bound";
}

// An editor's right revoked while the browser is open: the administrator takes the
// login out of the edit role. The copy clicked next and the Enter after it are refused
// by the server; each box names the missing right, not only a database error, and
// the browser stays open on the construction.
TEST_F(BSListDlgReconnectTest, ARevokedRightIsNamedInTheErrorBox)
{
    const std::string prefix = "p" + std::to_string(::getpid()) + "_";
    const std::string login = prefix + "wang";
    Tavrel::CADODatabase admin;
    ASSERT_EQ(admin.Open(Uri()), 1) << admin.GetLastError();
    // The roles are the server's, not the test schema's: gone whatever the test's end.
    struct DropRoles
    {
        Tavrel::CADODatabase& admin;
        const std::string& prefix;
        ~DropRoles()
        {
            admin.RunSql("drop owned by " + prefix + "wang");
            admin.RunSql("drop role if exists " + prefix + "wang");
            for (const CString& role :
                 {envcat::ReadRoleName(prefix.c_str()), envcat::EditRoleName(prefix.c_str())})
            {
                admin.RunSql("drop owned by " + role);
                admin.RunSql("drop role if exists " + role);
            }
        }
    } dropRoles{admin, prefix};
    CString error;
    ASSERT_EQ(envcat::CreateCatalogRoles(Db(), error, prefix.c_str()), 1) << error;
    const std::string editRole = envcat::EditRoleName(prefix.c_str());
    Db()->RunSql("drop role if exists " + login);
    ASSERT_EQ(Db()->RunSql("create role " + login + " login in role " + editRole), 1)
        << Db()->GetLastError();
    // The login keeps the schema of its own: without it the server may answer "no such
    // table" instead of "permission denied" once the role is revoked (a backend skips
    // a schema it has no right to use in its search path, depending on when it
    // notices), and what is revoked here is the right on the tables.
    ASSERT_EQ(Db()->RunSql("do $$ begin execute format('grant usage on schema %I to %I', "
                           "current_schema(), '" +
                           login + "'); end $$"),
              1)
        << Db()->GetLastError();
    std::string uri = Uri();
    const size_t from = uri.find("://") + 3;
    const size_t at = uri.find('@', from);
    uri.replace(from, at == std::string::npos ? 0 : at - from, login);
    CQVDBGlobalSetting* settings = CQVDBGlobalSetting::GetGlobalSetting();
    ASSERT_EQ(settings->OpenDatabase(uri), 1) << settings->GetLastError();
    ASSERT_FALSE(Nerova::IsSettingsCatalogReadOnly());

    const std::string denied =
        std::string(Nerova::kDatabaseErrorText) + "\n" + Nerova::kPermissionDeniedText;
    CQvUiBSListDlg dlg;
    dlg.m_bsCode.ID = m_b240;
    DialogScript script;
    bool openAfterEnter = false;
    int rowsAfterCopy = 0;
    script.ExpectDialog("construction browser",
                        RunModal(
                            [&](wxDialog*)
                            {
                                ASSERT_EQ(dlg.GetNameGrid()->GetRowCount(), 1);
                                ASSERT_EQ(admin.RunSql("revoke " + editRole + " from " + login), 1)
                                    << admin.GetLastError();
                                script.ExpectMessage(denied, Nerova::MessageIcon::Stop);
                                envcat::gui::ClickButton(dlg.GetCopyButton());
                                envcat::gui::PumpEvents();
                                rowsAfterCopy = dlg.GetNameGrid()->GetRowCount();
                                script.ExpectMessage(denied, Nerova::MessageIcon::Stop);
                                dlg.GetNameGrid()->SetFocus();
                                envcat::gui::PressEnter();
                                envcat::gui::PumpEvents();
                                openAfterEnter = dlg.IsModal();
                                envcat::gui::SaveScreenshot(&dlg, "bslist-permission-denied");
                                if (dlg.IsModal())
                                    dlg.EndDialog(Nerova::IDCANCEL);
                            }));
    dlg.DoModal();
    EXPECT_EQ(script.Messages().size(), 2u);
    EXPECT_EQ(rowsAfterCopy, 1);
    EXPECT_TRUE(openAfterEnter) << "Enter handed back a construction it could not read";
    ASSERT_EQ(settings->OpenDatabase(Uri()), 1) << settings->GetLastError();
    EXPECT_EQ(CQVBSCode::HasBSCode("复件 砖墙240"), 0);
}
} // namespace
