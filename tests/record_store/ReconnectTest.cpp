// Connections that come back. A PostgreSQL connection lost between two actions (the
// server restarted, the session ended by an administrator, no answer in time) fails
// the action that finds it out, and the next action connects again. A transaction cut
// off mid-way leaves nothing, a commit without answer is reported as maybe saved and
// never repeated, and what was learnt about the old connection is looked up again.
// Also: a commit of a transaction the server had aborted fails, and a SQLite catalog
// another program holds locked is named plainly.

#include "CQVDBGlobalSetting.h"
#include "CatalogHistory.h"
#include "CatalogTestDb.h"
#include "QVMessage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <thread>

namespace
{
int Number(Tavrel::CADODatabase& db, const std::string& sql, const Tavrel::SqlParams& params = {})
{
    Tavrel::ResultSet rs;
    int n = -1;
    EXPECT_EQ(db.Query(sql, params, rs), 1) << sql << ": " << db.GetLastError();
    if (rs.Rows() != 1 || !Tavrel::ToInt(rs.cells[0], n))
        ADD_FAILURE() << sql << " gave no number";
    return n;
}

int BackendPid(Tavrel::CADODatabase& db)
{
    return Number(db, "select pg_backend_pid() as p");
}

bool Contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

// Records the messages shown while it lives.
class MessageRecorder
{
public:
    MessageRecorder()
    {
        m_previous = Nerova::SetMessageHandler(
            [this](const CString& text, const CString&, Nerova::MessageIcon, Nerova::MessageButtons)
            {
                shown.push_back(text);
                return Nerova::IDOK;
            });
    }
    ~MessageRecorder() { Nerova::SetMessageHandler(m_previous); }
    std::vector<std::string> shown;

private:
    Nerova::MessageHandler m_previous;
};

class ReconnectTest : public envcat_test::CatalogDbTest
{
protected:
    void SetUp() override
    {
        CatalogDbTest::SetUp();
        if (!envcat_test::IsPostgres())
            GTEST_SKIP() << "only a server connection can be lost";
        ASSERT_EQ(Db()->RunSql("create table Probe (" + IdColumnDdl() + ", Name text not null)"), 1)
            << Db()->GetLastError();
        ASSERT_EQ(m_admin.Open(Uri()), 1) << m_admin.GetLastError();
    }

    void EndSession(Tavrel::CADODatabase& db)
    {
        ASSERT_EQ(envcat_test::EndServerSession(db, m_admin), "");
    }

    int Rows() { return Number(m_admin, "select count(*) as n from Probe"); }

    Tavrel::CADODatabase m_admin;
};

int Insert(Tavrel::CADODatabase& db, const char* name)
{
    return db.RunSql("insert into Probe (Name) values (?)", {std::string(name)});
}

// The first action after the session ended fails with the lost connection, whatever
// it is; the next action connects again and works, with a new backend and a new open
// serial, and its prepared statements are prepared anew.
TEST_F(ReconnectTest, TheActionAfterALostSessionConnectsAgain)
{
    struct Action
    {
        const char* name;
        std::function<int(Tavrel::CADODatabase&)> run;
    };
    const Action firstActions[] = {
        {"query with values",
         [](Tavrel::CADODatabase& db)
         {
             Tavrel::ResultSet rs;
             return db.Query("select Name from Probe where ID=?", {1}, rs);
         }},
        {"write", [](Tavrel::CADODatabase& db) { return Insert(db, "first"); }},
        {"plain statement",
         [](Tavrel::CADODatabase& db) { return db.RunSql("delete from Probe where ID < 0"); }},
        {"read snapshot", [](Tavrel::CADODatabase& db) { return db.BeginReadTrans(); }},
        {"write transaction", [](Tavrel::CADODatabase& db) { return db.BeginTrans(); }},
        {"table lookup",
         [](Tavrel::CADODatabase& db)
         {
             bool exists = false;
             return db.FindTable("Probe", exists);
         }},
    };
    for (const Action& action : firstActions)
    {
        SCOPED_TRACE(action.name);
        Tavrel::CADODatabase db;
        ASSERT_EQ(db.Open(Uri()), 1) << db.GetLastError();
        // A statement prepared on the old connection.
        Tavrel::ResultSet rs;
        ASSERT_EQ(db.Query("select Name from Probe where ID=?", {1}, rs), 1);
        const int backend = BackendPid(db);
        const unsigned long long serial = db.GetOpenSerial();
        const int before = Rows();
        EndSession(db);

        EXPECT_EQ(action.run(db), 0);
        EXPECT_TRUE(Contains(db.GetLastError(), "lost the connection to the database server"))
            << db.GetLastError();
        EXPECT_TRUE(db.IsConnectionLost());
        EXPECT_TRUE(db.IsOpen()) << "a lost connection is still the open catalog";
        EXPECT_FALSE(db.InTransaction());
        EXPECT_EQ(Rows(), before) << "the failed action wrote nothing";

        EXPECT_EQ(Insert(db, "next"), 1) << db.GetLastError();
        EXPECT_FALSE(db.IsConnectionLost());
        EXPECT_EQ(db.Query("select Name from Probe where ID=?", {1}, rs), 1) << db.GetLastError();
        EXPECT_NE(BackendPid(db), backend);
        EXPECT_NE(db.GetOpenSerial(), serial);
        EXPECT_EQ(Rows(), before + 1) << "the next action wrote once";
    }
}

// In a dialog, the user action that found the connection lost fails as a whole (its
// later reads too, so it is reported, not half shown); the next action connects again.
TEST_F(ReconnectTest, InADialogTheNextUserActionConnectsAgain)
{
    Tavrel::CADODatabase& db = *Db();
    const Tavrel::CUserActionScope dialog;
    Tavrel::NoteUserAction();
    EndSession(db);
    Tavrel::ResultSet rs;
    EXPECT_EQ(db.Query("select count(*) as n from Probe", {}, rs), 0);
    EXPECT_EQ(Insert(db, "same action"), 0) << "connected again within the action";
    EXPECT_TRUE(Contains(db.GetLastError(), "lost the connection")) << db.GetLastError();
    EXPECT_EQ(Rows(), 0);

    Tavrel::NoteUserAction();
    EXPECT_EQ(Insert(db, "next action"), 1) << db.GetLastError();
    EXPECT_EQ(Rows(), 1);
}

// The server ends a connection in the middle of a write: the transaction's remaining
// statements fail instead of running on a new connection one by one, its commit
// fails saying nothing was saved, and no row of it is in the table. Then the next
// action works.
TEST_F(ReconnectTest, AWriteCutOffMidwayLeavesNoRows)
{
    Tavrel::CADODatabase& db = *Db();
    {
        Tavrel::CADOTransaction tx(&db);
        ASSERT_TRUE(tx.IsActive()) << db.GetLastError();
        ASSERT_EQ(Insert(db, "one"), 1);
        ASSERT_EQ(Insert(db, "two"), 1);
        EndSession(db);
        EXPECT_EQ(Insert(db, "three"), 0);
        EXPECT_EQ(Insert(db, "four"), 0) << "ran outside its transaction";
        EXPECT_TRUE(Contains(db.GetLastError(), "lost the connection")) << db.GetLastError();
        EXPECT_EQ(tx.Commit(), 0);
        EXPECT_TRUE(Contains(db.GetLastError(), "nothing was saved")) << db.GetLastError();
        EXPECT_FALSE(db.IsCommitOutcomeUnknown()) << "the commit was never sent";
    }
    EXPECT_EQ(Rows(), 0);
    EXPECT_EQ(Number(db, "select count(*) as n from Probe"), 0) << "the next action works";

    // A transaction ended by rolling back after the loss (a failed save) too.
    ASSERT_EQ(db.BeginTrans(), 1);
    ASSERT_EQ(Insert(db, "one"), 1);
    EndSession(db);
    EXPECT_EQ(Insert(db, "two"), 0);
    EXPECT_EQ(db.RollbackTrans(), 1) << "the server discarded it with the connection";
    EXPECT_EQ(Insert(db, "after"), 1) << db.GetLastError();
    EXPECT_EQ(Rows(), 1);
}

// A commit whose answer never came (the server froze while the commit was on its
// way) may have been saved: it fails as such, the error box shown for it says so,
// and nothing writes it again; the next action connects again.
TEST_F(ReconnectTest, ACommitWithoutAnswerIsMaybeSavedAndNeverRepeated)
{
    Tavrel::OpenOptions options;
    options.statementTimeoutMs = 300;
    options.answerGraceMs = 300;
    Tavrel::CADODatabase db;
    ASSERT_EQ(db.Open(Uri(), options), 1) << db.GetLastError();
    const int backend = BackendPid(db);
    ASSERT_EQ(db.BeginTrans(), 1);
    ASSERT_EQ(Insert(db, "once"), 1);

    ASSERT_EQ(::kill(backend, SIGSTOP), 0);
    auto commit = std::async(std::launch::async, [&] { return db.CommitTrans(); });
    const bool ended = commit.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    ::kill(backend, SIGCONT);
    ASSERT_TRUE(ended) << "the commit waited for a server that does not answer";
    EXPECT_EQ(commit.get(), 0);
    EXPECT_TRUE(db.IsCommitOutcomeUnknown());
    EXPECT_TRUE(Contains(db.GetLastError(), "may or may not have been saved")) << db.GetLastError();
    {
        MessageRecorder messages;
        Nerova::ShowMessage(Nerova::kDatabaseErrorText, Nerova::MessageIcon::Stop);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0],
                  std::string(Nerova::kDatabaseErrorText) + "\n" + Nerova::kCommitUnknownText);
    }

    // The next action reads on a new connection; the row is there at most once.
    const int rows = Number(db, "select count(*) as n from Probe where Name=?", {"once"});
    EXPECT_LE(rows, 1);
    EXPECT_NE(BackendPid(db), backend);
    EXPECT_FALSE(db.IsCommitOutcomeUnknown());
    MessageRecorder messages;
    Nerova::ShowMessage(Nerova::kDatabaseErrorText, Nerova::MessageIcon::Stop);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0], Nerova::kDatabaseErrorText) << "only right after that commit";
}

// Whether the catalog keeps a history is looked up once per connection. A connection
// found lost forgets it: the history table another user added meanwhile (an upgrade)
// is seen after the reconnect, so no write goes without its history row.
TEST_F(ReconnectTest, WhatWasLearntIsLookedUpAgain)
{
    Tavrel::CADODatabase& db = *Db();
    ASSERT_EQ(db.RunSql(std::string("drop table if exists ") + Nerova::kHistoryTable), 1);
    Nerova::ForgetCatalogState(&db);
    ASSERT_FALSE(Nerova::IsHistoryKept(&db));
    for (const CString& ddl : Nerova::HistoryTableDdl(Tavrel::Engine::PostgreSQL))
        ASSERT_EQ(m_admin.RunSql(ddl), 1) << m_admin.GetLastError();
    ASSERT_FALSE(Nerova::IsHistoryKept(&db)) << "looked up once, not at every write";

    EndSession(db);
    bool exists = false;
    EXPECT_EQ(db.FindTable("Probe", exists), 0);
    EXPECT_TRUE(Nerova::IsHistoryKept(&db)) << db.GetLastError();
    int id = 0;
    ASSERT_EQ(Nerova::RecordedInsert(&db, "Probe", {{"Name", std::string("kept")}}, id), 1)
        << db.GetLastError();
    EXPECT_EQ(Number(m_admin,
                     std::string("select count(*) as n from ") + Nerova::kHistoryTable +
                         " where RecordId=?",
                     {id}),
              1);
}

// An attempt to connect again that fails is reported, and the operations right after
// it fail at once with that reason (one action tries once); a later action tries
// again and works.
TEST_F(ReconnectTest, AFailedReconnectIsTriedAgainByALaterAction)
{
    const std::string role = "reconnect_" + std::to_string(::getpid());
    m_admin.RunSql("drop role if exists " + role);
    ASSERT_EQ(m_admin.RunSql("create role " + role + " login"), 1) << m_admin.GetLastError();
    const std::string schema = Uri().substr(Uri().find("search_path%3D") + 14);
    ASSERT_EQ(m_admin.RunSql("grant usage on schema " + schema + " to " + role), 1);
    ASSERT_EQ(m_admin.RunSql("grant select on Probe to " + role), 1);
    std::string uri = Uri();
    uri.replace(uri.find("postgres@"), 9, role + "@");

    Tavrel::OpenOptions options;
    options.reconnectPauseMs = 1000;
    {
        Tavrel::CADODatabase db;
        ASSERT_EQ(db.Open(uri, options), 1) << db.GetLastError();
        ASSERT_EQ(m_admin.RunSql("alter role " + role + " nologin"), 1);
        EndSession(db);

        Tavrel::ResultSet rs;
        EXPECT_EQ(db.Query("select count(*) as n from Probe", {}, rs), 0);
        EXPECT_TRUE(Contains(db.GetLastError(), "lost the connection")) << db.GetLastError();
        EXPECT_EQ(db.Query("select count(*) as n from Probe", {}, rs), 0);
        EXPECT_TRUE(Contains(db.GetLastError(), "connecting again failed")) << db.GetLastError();
        EXPECT_TRUE(Contains(db.GetLastError(), "not permitted to log in")) << db.GetLastError();
        EXPECT_FALSE(Contains(db.GetLastError(), "password")) << db.GetLastError();

        std::this_thread::sleep_for(std::chrono::milliseconds(1100));
        EXPECT_EQ(db.Query("select count(*) as n from Probe", {}, rs), 0);
        const std::string again = db.GetLastError();
        EXPECT_EQ(again.find("connecting again failed"), again.rfind("connecting again failed"))
            << "each attempt says why once: " << again;

        ASSERT_EQ(m_admin.RunSql("alter role " + role + " login"), 1);
        EXPECT_EQ(db.Query("select count(*) as n from Probe", {}, rs), 0)
            << "tried again within the pause";
        std::this_thread::sleep_for(std::chrono::milliseconds(1100));
        EXPECT_EQ(db.Query("select count(*) as n from Probe", {}, rs), 1) << db.GetLastError();
    }
    m_admin.RunSql("drop owned by " + role);
    m_admin.RunSql("drop role " + role);
}

// A failing statement aborts a PostgreSQL transaction; its COMMIT then is a rollback,
// which must not be reported as success with nothing saved: it fails, and nothing is
// written. A failure undone through a savepoint leaves the transaction good.
TEST_F(ReconnectTest, ACommitOfAnAbortedTransactionFails)
{
    Tavrel::CADODatabase& db = *Db();
    {
        Tavrel::CADOTransaction tx(&db);
        ASSERT_EQ(Insert(db, "before"), 1);
        EXPECT_EQ(db.RunSql("insert into Probe (Name) values (?)", {Tavrel::SqlNull{}}), 0);
        EXPECT_EQ(tx.Commit(), 0);
        EXPECT_TRUE(Contains(db.GetLastError(), "nothing of it was saved")) << db.GetLastError();
    }
    EXPECT_EQ(Rows(), 0);
    EXPECT_FALSE(db.InTransaction());
    {
        Tavrel::CADOTransaction tx(&db);
        ASSERT_EQ(Insert(db, "kept"), 1);
        {
            Tavrel::CADOTransaction part(&db);
            EXPECT_EQ(db.RunSql("insert into Probe (Name) values (?)", {Tavrel::SqlNull{}}), 0);
        } // rolled back to its savepoint
        EXPECT_EQ(tx.Commit(), 1) << db.GetLastError();
    }
    EXPECT_EQ(Rows(), 1);
}

// Starts a throwaway server of its own (a restart ends every session on it, which
// the other suites on the shared server must not see) and stops it at the end.
class OwnServer
{
public:
    OwnServer()
    {
        const std::string out = Run(std::string(ENVCAT_PG_THROWAWAY) + " start");
        m_dir = Value(out, "ENVCAT_PG_DIR=");
        m_uri = Value(out, "ENVCAT_TEST_PG=");
    }
    ~OwnServer()
    {
        if (!m_dir.empty())
            Run(std::string(ENVCAT_PG_THROWAWAY) + " stop " + m_dir);
    }
    bool Started() const { return !m_uri.empty(); }
    const std::string& UriText() const { return m_uri; }
    bool Restart() const
    {
        return std::system((std::string(ENVCAT_PG_THROWAWAY) + " restart " + m_dir).c_str()) == 0;
    }

private:
    // The value of the script's line "KEY=value".
    static std::string Value(const std::string& out, const char* key)
    {
        const size_t at = out.find(key);
        if (at == std::string::npos)
            return std::string();
        const size_t from = at + std::strlen(key);
        return out.substr(from, out.find('\n', from) - from);
    }
    static std::string Run(const std::string& command)
    {
        std::string out;
        if (FILE* p = ::popen(command.c_str(), "r"))
        {
            char buffer[512];
            while (std::fgets(buffer, sizeof buffer, p))
                out += buffer;
            ::pclose(p);
        }
        return out;
    }
    std::string m_dir, m_uri;
};

// The server restarted between two actions: the first fails with the lost
// connection, the next works; a transaction open across the restart saves nothing.
TEST(ServerRestartTest, TheSecondActionAfterARestartWorks)
{
    if (!envcat_test::IsPostgres())
        GTEST_SKIP() << "only a server restarts";
    OwnServer server;
    ASSERT_TRUE(server.Started());
    Tavrel::CADODatabase db;
    ASSERT_EQ(db.Open(server.UriText()), 1) << db.GetLastError();
    ASSERT_EQ(db.RunSql("create table Probe (ID serial primary key, Name text not null)"), 1);
    ASSERT_EQ(Insert(db, "before"), 1);

    ASSERT_TRUE(server.Restart());
    EXPECT_EQ(Insert(db, "lost"), 0);
    EXPECT_TRUE(Contains(db.GetLastError(), "lost the connection")) << db.GetLastError();
    EXPECT_EQ(Number(db, "select count(*) as n from Probe"), 1);
    EXPECT_EQ(Insert(db, "after"), 1) << db.GetLastError();

    ASSERT_EQ(db.BeginTrans(), 1);
    ASSERT_EQ(Insert(db, "in a transaction"), 1);
    ASSERT_TRUE(server.Restart());
    EXPECT_EQ(Insert(db, "more"), 0);
    EXPECT_EQ(db.CommitTrans(), 0);
    EXPECT_EQ(Number(db, "select count(*) as n from Probe"), 2) << db.GetLastError();
}

// Another program holds the SQLite catalog locked past the lock timeout: opening and
// writing say so plainly, without SOCI's framing; once it lets go, writing works.
TEST(SqliteLockTest, ALockedCatalogIsNamedPlainly)
{
    if (envcat_test::IsPostgres())
        GTEST_SKIP() << "SQLite's file lock";
    const char* const plain = "the catalog is in use by another program (lock wait timed out); "
                              "try again when it has finished";
    envcat_test::TempDir temp;
    const std::string uri = "sqlite:" + temp.Path() + "/catalog.db";
    Tavrel::OpenOptions options;
    options.lockTimeoutMs = 200;
    Tavrel::CADODatabase holder, writer;
    ASSERT_EQ(holder.Open(uri), 1);
    ASSERT_EQ(holder.RunSql("create table Probe (ID integer primary key, Name text not null)"), 1);
    ASSERT_EQ(writer.Open(uri, options), 1);
    ASSERT_EQ(holder.RunSql("begin exclusive"), 1) << holder.GetLastError();

    Tavrel::CADODatabase opener;
    EXPECT_EQ(opener.Open(uri, options), 0);
    EXPECT_EQ(opener.GetLastError(), plain);
    EXPECT_EQ(writer.BeginTrans(), 0);
    EXPECT_EQ(writer.GetLastError(), plain);
    EXPECT_EQ(Insert(writer, "w"), 0);
    EXPECT_EQ(writer.GetLastError(), plain);
    Tavrel::ResultSet rs;
    EXPECT_EQ(writer.Query("select count(*) from Probe", {}, rs), 0);
    EXPECT_EQ(writer.GetLastError(), plain);

    ASSERT_EQ(holder.RunSql("commit"), 1);
    EXPECT_EQ(Insert(writer, "w"), 1) << writer.GetLastError();
    EXPECT_EQ(opener.Open(uri, options), 1) << opener.GetLastError();
}
} // namespace
