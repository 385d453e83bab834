// The record store on the test engine (SQLite or PostgreSQL): bound values, the
// recordset, the record base's read/insert/update, failures and transactions.

#include "ADORecordset.h"
#include "CQVDBGlobalSetting.h"
#include "CatalogTestDb.h"
#include "tagDBSTRUCT.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <future>
#include <thread>

namespace
{
// A record of a table the test makes: a text, an integer and a double.
struct Sample : tagDBSTRUCT
{
    CString Name;
    int Count = 0;
    double Value = 0;

    CString GetTableName() const override { return "Sample"; }
    void Init() override
    {
        tagDBSTRUCT::Init();
        Name.clear();
        Count = 0;
        Value = 0;
    }

protected:
    int GetDataFromRecordSet(Tavrel::CADORecordset& rs) override
    {
        if (!tagDBSTRUCT::GetDataFromRecordSet(rs))
            return 0;
        rs.ReadField("Name", Name);
        rs.ReadField("Count", Count);
        rs.ReadField("Value", Value);
        return 1;
    }
    int SetDataToRecordSet(Tavrel::CADORecordset& rs) override
    {
        if (!tagDBSTRUCT::SetDataToRecordSet(rs))
            return 0;
        rs.WriteField("Name", Name);
        rs.WriteField("Count", Count);
        rs.WriteField("Value", Value);
        return 1;
    }
};

class RecordStoreTest : public envcat_test::CatalogDbTest
{
protected:
    void SetUp() override
    {
        CatalogDbTest::SetUp();
        ASSERT_TRUE(Db()->RunSql("create table Sample (" + IdColumnDdl() +
                                 ", Name text not null default '', Count integer not null "
                                 "default 0, Value double precision not null default 0)"))
            << Db()->GetLastError();
    }

    int Add(const CString& name, int count = 0, double value = 0)
    {
        Sample s;
        s.Name = name;
        s.Count = count;
        s.Value = value;
        EXPECT_EQ(s.InsertData(), 1) << Db()->GetLastError();
        return s.ID;
    }
};

const char* const kHostileTexts[] = {
    "plain",
    "double \" quote",
    "apostrophe ' and ''",
    "percent % and underscore _",
    "back\\slash \\' \\\"",
    "钢筋混凝土（ρ=2500）",
    "'; drop table Sample; --",
    "?",
    ":p1 and $1",
    " leading and trailing ",
    "",
};

TEST_F(RecordStoreTest, BoundTextRoundTripsExactly)
{
    for (const char* text : kHostileTexts)
    {
        const int id = Add(text, 7, 0.1);
        ASSERT_GT(id, 0) << text;
        Sample back;
        ASSERT_EQ(back.ReadData(id), 1) << text;
        EXPECT_EQ(back.Name, text);
        EXPECT_EQ(back.Count, 7);
        EXPECT_DOUBLE_EQ(back.Value, 0.1);
    }
}

TEST_F(RecordStoreTest, BoundNamesMatchAsPlainTextOnly)
{
    for (const char* text : kHostileTexts)
        Add(text);
    Add("percent X and underscore Y"); // would match a LIKE pattern, not equality
    for (const char* text : kHostileTexts)
    {
        Tavrel::CADORecordset rs;
        ASSERT_EQ(rs.OpenSql(Db()->Connection(), "select * from Sample where Name=?", 0,
                             {std::string(text)}),
                  1);
        EXPECT_EQ(rs.RowCount(), 1) << text;
        CString name;
        ASSERT_EQ(rs.ReadField("Name", name), 1);
        EXPECT_EQ(name, text);
    }
}

TEST_F(RecordStoreTest, ColumnNamesMatchWithoutCase)
{
    const int id = Add("a", 3, 2.5);
    Tavrel::CADORecordset rs(Db());
    ASSERT_EQ(rs.OpenSql("select ID, Name, Count, Value from Sample"), 1);
    for (const char* column : {"ID", "Id", "id", "iD"})
    {
        int v = -1;
        EXPECT_EQ(rs.ReadField(column, v), 1) << column;
        EXPECT_EQ(v, id) << column;
    }
    double d = 0;
    EXPECT_EQ(rs.ReadField("VALUE", d), 1);
    EXPECT_DOUBLE_EQ(d, 2.5);
    int missing = 42;
    EXPECT_EQ(rs.ReadField("NoSuchColumn", missing), 0);
    EXPECT_EQ(missing, 0) << "a failed read never keeps an earlier value";
}

// A NULL reads as the column's empty value; text in a number column is a failed read;
// neither keeps what the variable held before (an earlier row's value).
TEST_F(RecordStoreTest, NullReadsEmptyAndUnreadableTextFails)
{
    Tavrel::CADORecordset rs(Db());
    ASSERT_EQ(rs.OpenSql("select cast(null as text) as Name, cast(null as integer) as Count, "
                         "cast(null as double precision) as Value, 'abc' as Word"),
              1)
        << rs.GetLastError();
    ASSERT_EQ(rs.RowCount(), 1);
    CString name = "previous";
    int count = 7;
    double value = 7.5;
    EXPECT_EQ(rs.ReadField("Name", name), 1);
    EXPECT_EQ(name, "");
    EXPECT_EQ(rs.ReadField("Count", count), 1);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(rs.ReadField("Value", value), 1);
    EXPECT_EQ(value, 0.0);
    int word = 7;
    double wordValue = 7.5;
    EXPECT_EQ(rs.ReadField("Word", word), 0);
    EXPECT_EQ(word, 0);
    EXPECT_EQ(rs.ReadField("Word", wordValue), 0);
    EXPECT_EQ(wordValue, 0.0);
}

// A number column holds a number: an integer, a real, or a text that is a plain
// decimal number as a whole. Hex, blanks, "inf", a blob and other text are damaged
// data: the read fails (the row's load with it) instead of giving a plausible value.
TEST_F(RecordStoreTest, OnlyRealNumbersReadAsNumbers)
{
    struct Case
    {
        std::string expr; // a select expression
        bool isInt;
        int asInt;
        bool isDouble;
        double asDouble;
    };
    const std::string blob = envcat_test::IsPostgres() ? "'\\x31'::bytea" : "x'31'";
    const Case cases[] = {
        {"7", true, 7, true, 7.0},
        {"2.5", false, 0, true, 2.5},
        {"'12'", true, 12, true, 12.0},
        {"'-12'", true, -12, true, -12.0},
        {"'+3'", true, 3, true, 3.0},
        {"'0.81'", false, 0, true, 0.81},
        {"'2.5e1'", true, 25, true, 25.0},
        {"'.5'", false, 0, true, 0.5},
        {"'0x1'", false, 0, false, 0},
        {"'0X1A'", false, 0, false, 0},
        {"'0x1p3'", false, 0, false, 0},
        {"'abc'", false, 0, false, 0},
        {"'1.5abc'", false, 0, false, 0},
        {"' 1.5'", false, 0, false, 0},
        {"'1.5 '", false, 0, false, 0},
        {"'inf'", false, 0, false, 0},
        {"'-Infinity'", false, 0, false, 0},
        {"'nan'", false, 0, false, 0},
        {"'1e999'", false, 0, false, 0},
        {"'1,5'", false, 0, false, 0},
        {"'1e'", false, 0, false, 0},
        {"'3000000000'", false, 0, true, 3e9},
        {blob, false, 0, false, 0},
        {envcat_test::IsPostgres() ? "'Infinity'::float8" : "9e999", false, 0, false, 0},
        {envcat_test::IsPostgres() ? "'NaN'::float8" : "-9e999", false, 0, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expr);
        Tavrel::CADORecordset rs(Db());
        ASSERT_EQ(rs.OpenSql("select " + c.expr + " as v"), 1) << rs.GetLastError();
        int i = 99;
        double d = 99.5;
        EXPECT_EQ(rs.ReadField("v", i), c.isInt ? 1 : 0);
        EXPECT_EQ(i, c.asInt);
        EXPECT_EQ(rs.ReadField("v", d), c.isDouble ? 1 : 0);
        EXPECT_DOUBLE_EQ(d, c.asDouble);
        CString text;
        EXPECT_EQ(rs.ReadField("v", text), 1) << "every value but NULL reads as text";
    }
}

TEST_F(RecordStoreTest, RowCountIsExact)
{
    Tavrel::CADORecordset rs(Db());
    EXPECT_LE(rs.RowCount(), 0) << "no query open";
    ASSERT_EQ(rs.OpenSql("select * from Sample"), 1);
    EXPECT_EQ(rs.RowCount(), 0);
    EXPECT_TRUE(rs.IsEOF());
    for (int i = 0; i < 37; ++i)
        Add(FormatString("n%d", i), i);
    ASSERT_EQ(rs.OpenSql("select * from Sample where Count>=? order by Count", {10}), 1);
    EXPECT_EQ(rs.RowCount(), 27);
    int seen = 0, count = -1;
    do
    {
        ASSERT_EQ(rs.ReadField("Count", count), 1);
        EXPECT_EQ(count, 10 + seen);
        ++seen;
    } while (rs.NextRow());
    EXPECT_EQ(seen, 27);
    EXPECT_TRUE(rs.IsEOF());
    EXPECT_EQ(rs.ReadField("Count", count), 0) << "past the last row";
    rs.CloseSet();
    EXPECT_LE(rs.RowCount(), 0);
}

TEST_F(RecordStoreTest, CountExpressionsReadAsNumbers)
{
    Add("a");
    Add("b");
    Tavrel::CADORecordset rs(Db());
    ASSERT_EQ(rs.OpenSql("select count(*) as n, max(ID) as m from Sample"), 1);
    int n = 0, m = 0;
    EXPECT_EQ(rs.ReadField("n", n), 1);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(rs.ReadField("m", m), 1);
    EXPECT_GT(m, 0);
}

TEST_F(RecordStoreTest, InsertLetsTheDatabaseAssignTheId)
{
    const int a = Add("a");
    const int b = Add("b");
    EXPECT_GT(a, 0);
    EXPECT_GT(b, a);
    Sample s;
    s.ID = 999; // ignored: the database assigns it
    s.Name = "c";
    ASSERT_EQ(s.InsertData(), 1);
    EXPECT_GT(s.ID, b);
    EXPECT_NE(s.ID, 999);
}

TEST_F(RecordStoreTest, UpdateWritesTheRowOfThatIdOnly)
{
    const int a = Add("a", 1, 1.0);
    const int b = Add("b", 2, 2.0);
    Sample s;
    ASSERT_EQ(s.ReadData(a), 1);
    s.Name = "a2";
    s.Count = 10;
    ASSERT_EQ(s.UpdateData(a), 1);
    Sample ra, rb;
    ASSERT_EQ(ra.ReadData(a), 1);
    ASSERT_EQ(rb.ReadData(b), 1);
    EXPECT_EQ(ra.Name, "a2");
    EXPECT_EQ(ra.Count, 10);
    EXPECT_EQ(rb.Name, "b");
    EXPECT_EQ(s.UpdateData(b + 1000), 0) << "no such row";
}

TEST_F(RecordStoreTest, ReadOfAMissingRowLeavesTheObjectAsItWas)
{
    Sample s;
    s.ID = 5;
    s.Name = "kept";
    s.Count = 9;
    EXPECT_EQ(s.ReadData(12345), 0);
    EXPECT_EQ(s.ID, 5);
    EXPECT_EQ(s.Name, "kept");
    EXPECT_EQ(s.Count, 9);
}

TEST_F(RecordStoreTest, FailuresAreResults)
{
    Tavrel::CADORecordset rs(Db());
    EXPECT_EQ(rs.OpenSql("select * from NoSuchTable"), 0);
    EXPECT_LE(rs.RowCount(), 0);
    EXPECT_EQ(rs.OpenSql("selec broken"), 0);
    EXPECT_FALSE(rs.GetLastError().IsEmpty());
    EXPECT_EQ(Db()->RunSql("insert into NoSuchTable values (1)"), 0);
    EXPECT_EQ(Db()->RunSql("update NoSuchTable set x=? where ID=?", {1, 2}), 0);
    Tavrel::CADORecordset unbound;
    EXPECT_EQ(unbound.OpenSql("select 1"), 0) << "no database";

    struct Missing : Sample
    {
        CString GetTableName() const override { return "NoSuchTable"; }
    } m;
    m.Name = "x";
    EXPECT_EQ(m.InsertData(), 0);
    EXPECT_EQ(m.ReadData(1), 0);
    EXPECT_EQ(m.UpdateData(1), 0);

    // The store still works after the failures.
    EXPECT_GT(Add("after"), 0);
}

TEST_F(RecordStoreTest, PreparedStatementsSurviveManyRuns)
{
    // The same statement text with new values each time goes through one prepared
    // statement; values must not leak from one run into the next.
    for (int i = 0; i < 50; ++i)
        Add(FormatString("row %d", i), i, i * 0.5);
    for (int i = 49; i >= 0; --i)
    {
        Tavrel::CADORecordset rs(Db());
        ASSERT_EQ(rs.OpenSql("select * from Sample where Count=?", {i}), 1);
        ASSERT_EQ(rs.RowCount(), 1);
        CString name;
        rs.ReadField("Name", name);
        EXPECT_EQ(name, FormatString("row %d", i));
    }
}

// A cached statement's column names are kept between runs: when another connection
// changes the table, the statement SQLite prepares anew reads with its new columns.
TEST_F(RecordStoreTest, ACachedSelectSeesColumnsAnotherConnectionAdded)
{
    if (envcat_test::IsPostgres())
        GTEST_SKIP() << "SQLite's own statement cache (the server refuses such a run once)";
    Add("砖", 3, 1.5);
    const auto columns = [&]
    {
        Tavrel::ResultSet rs;
        EXPECT_EQ(Db()->Query("select * from Sample where Count=?", {3}, rs), 1)
            << Db()->GetLastError();
        EXPECT_EQ(rs.cells.size(), rs.Width() * rs.Rows());
        return rs.columns;
    };
    const std::vector<std::string> before = columns();
    EXPECT_EQ(columns(), before);
    Tavrel::CADODatabase other;
    ASSERT_EQ(other.Open(Uri()), 1);
    ASSERT_EQ(other.RunSql("alter table Sample add column Extra integer default 7"), 1)
        << other.GetLastError();
    std::vector<std::string> after = before;
    after.push_back("extra");
    EXPECT_EQ(columns(), after);
    Tavrel::CADORecordset rs(Db());
    ASSERT_EQ(rs.OpenSql("select * from Sample where Count=?", {3}), 1);
    int extra = 0;
    EXPECT_EQ(rs.ReadField("Extra", extra), 1);
    EXPECT_EQ(extra, 7);
}

TEST_F(RecordStoreTest, TransactionCommitKeepsAndRollbackDiscards)
{
    {
        Tavrel::CADOTransaction tx(Db());
        ASSERT_TRUE(tx.IsActive());
        Add("committed");
        EXPECT_EQ(tx.Commit(), 1);
    }
    {
        Tavrel::CADOTransaction tx(Db());
        ASSERT_TRUE(tx.IsActive());
        Add("rolled back");
        EXPECT_EQ(tx.Rollback(), 1);
    }
    {
        Tavrel::CADOTransaction tx(Db());
        Add("left in scope"); // the destructor rolls back
    }
    {
        Tavrel::CADOTransaction tx(Db());
        Add("before failure");
        // A failing statement inside the transaction: the whole unit is rolled back.
        EXPECT_EQ(Db()->RunSql("insert into NoSuchTable values (1)"), 0);
    }
    Tavrel::CADORecordset rs(Db());
    ASSERT_EQ(rs.OpenSql("select Name from Sample"), 1);
    ASSERT_EQ(rs.RowCount(), 1);
    CString name;
    rs.ReadField("Name", name);
    EXPECT_EQ(name, "committed");
    EXPECT_FALSE(Db()->InTransaction());
}

TEST_F(RecordStoreTest, NullDatabaseMeansTheCatalogDatabase)
{
    const int id = Add("x");
    Sample s;
    ASSERT_EQ(s.ReadData(id, nullptr), 1);
    Tavrel::CADORecordset rs;
    ASSERT_EQ(s.ExecSql("select * from Sample where ID=?", &rs, nullptr, {id}), 1);
    EXPECT_EQ(rs.RowCount(), 1);
    EXPECT_EQ(s.GetUserDatabase(), CQVDBGlobalSetting::GetGlobalSetting()->GetLoadParamDatabase());
}

TEST_F(RecordStoreTest, ALostConnectionIsAFailedResult)
{
    if (!envcat_test::IsPostgres())
        GTEST_SKIP() << "only a server connection can be lost";
    Tavrel::CADODatabase other;
    ASSERT_EQ(other.Open(Uri()), 1);
    Tavrel::ResultSet pid;
    ASSERT_EQ(other.Query("select pg_backend_pid() as p", {}, pid), 1);
    int backend = 0;
    ASSERT_TRUE(Tavrel::ToInt(pid.cells[0], backend));
    Tavrel::ResultSet ignored;
    ASSERT_EQ(Db()->Query("select pg_terminate_backend(?)", {backend}, ignored), 1);
    bool exists = true;
    EXPECT_EQ(other.FindTable("Sample", exists), 0) << "a lost connection is no missing table";
    EXPECT_NE(other.GetLastError().find("lost the connection"), std::string::npos)
        << other.GetLastError();
    EXPECT_TRUE(other.IsConnectionLost());
}

// The server's warnings (one comes before it ends a connection) went to stderr as a
// line of their own beside the error the caller prints.
TEST_F(RecordStoreTest, ServerNoticesDoNotReachStderr)
{
    if (!envcat_test::IsPostgres())
        GTEST_SKIP() << "only the server sends notices";
    testing::internal::CaptureStderr();
    const int ok = Db()->RunSql("do $$ begin raise warning 'terminating connection soon'; end $$");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ok, 1) << Db()->GetLastError();
    EXPECT_EQ(err, "");
}

// A user without rights on a table is told so; the table is not reported missing.
TEST_F(RecordStoreTest, ARefusedReadIsNoMissingTable)
{
    if (!envcat_test::IsPostgres())
        GTEST_SKIP() << "SQLite has no rights";
    Add("row");
    const std::string role = "norights_" + std::to_string(::getpid());
    Db()->RunSql("drop role if exists " + role);
    ASSERT_EQ(Db()->RunSql("create role " + role), 1) << Db()->GetLastError();
    Tavrel::ResultSet schema;
    ASSERT_EQ(Db()->Query("select current_schema() as s", {}, schema), 1);
    ASSERT_EQ(Db()->RunSql("grant usage on schema " + std::get<std::string>(schema.cells[0]) +
                           " to " + role),
              1);
    ASSERT_EQ(Db()->RunSql("set role " + role), 1) << Db()->GetLastError();
    bool exists = false;
    EXPECT_EQ(Db()->FindTable("Sample", exists), 1) << Db()->GetLastError();
    EXPECT_TRUE(exists);
    EXPECT_EQ(Db()->FindTable("NoSuchTable", exists), 1);
    EXPECT_FALSE(exists);
    Tavrel::ResultSet rs;
    EXPECT_EQ(Db()->Query("select * from Sample where ID=?", {1}, rs), 0);
    EXPECT_EQ(Db()->GetLastError().rfind("permission denied: ", 0), 0) << Db()->GetLastError();
    EXPECT_EQ(Db()->RunSql("reset role"), 1);
    Db()->RunSql("drop role " + role);
}

// A row locked by another office user ends in a clear error after the configured
// lock timeout instead of an endless wait; the statement timeout is set too.
TEST_F(RecordStoreTest, LockAndStatementTimeoutsComeFromTheSettings)
{
    if (!envcat_test::IsPostgres())
        GTEST_SKIP() << "SQLite keeps its own busy timeout";
    const int id = Add("locked");
    CQVDBGlobalSetting* s = CQVDBGlobalSetting::GetGlobalSetting();
    auto show = [](Tavrel::CADODatabase* db, const char* name)
    {
        Tavrel::ResultSet rs;
        EXPECT_EQ(db->Query(std::string("show ") + name, {}, rs), 1) << db->GetLastError();
        return rs.Rows() == 1 ? std::get<std::string>(rs.cells[0]) : std::string();
    };
    EXPECT_EQ(show(Db(), "lock_timeout"), "5s");
    EXPECT_EQ(show(Db(), "statement_timeout"), "1min");

    ASSERT_EQ(s->WriteSysIni("Database", "LockTimeout", "0.2"), 1);
    ASSERT_EQ(s->WriteSysIni("Database", "StatementTimeout", "30"), 1);
    ASSERT_EQ(s->OpenDatabase(Uri()), 1) << s->GetLastError();
    EXPECT_EQ(show(Db(), "lock_timeout"), "200ms");
    EXPECT_EQ(show(Db(), "statement_timeout"), "30s");

    Tavrel::CADODatabase holder;
    ASSERT_EQ(holder.Open(Uri()), 1);
    ASSERT_EQ(holder.BeginTrans(), 1);
    ASSERT_EQ(holder.RunSql("update Sample set Name=? where ID=?", {std::string("mine"), id}), 1);
    EXPECT_EQ(Db()->RunSql("update Sample set Name=? where ID=?", {std::string("yours"), id}), 0);
    EXPECT_NE(Db()->GetLastError().find("lock timeout"), std::string::npos) << Db()->GetLastError();
    ASSERT_EQ(holder.RollbackTrans(), 1);
}

#ifndef _WIN32 // the server is frozen with a POSIX signal
// A backend that stops answering (frozen with SIGSTOP, as a stuck server or a peer that
// stops forwarding would be) must not hang the client for ever: the server's own
// timeouts cannot fire in a process that does not run. Every operation ends after the
// statement timeout plus the grace and says the server did not answer; the
// connection is given up and the next operation outside a transaction opens a new one.
TEST_F(RecordStoreTest, AServerThatStopsAnsweringEndsEachOperation)
{
    if (!envcat_test::IsPostgres())
        GTEST_SKIP() << "only a server can stop answering";
    const int id = Add("row");
    struct Operation
    {
        const char* name;
        bool inTransaction; // begun before the server freezes
        std::function<int(Tavrel::CADODatabase&)> run;
    };
    const Operation operations[] = {
        {"query", false,
         [&](Tavrel::CADODatabase& db)
         {
             Tavrel::ResultSet rs;
             return db.Query("select * from Sample where ID=?", {id}, rs);
         }},
        {"update", false,
         [&](Tavrel::CADODatabase& db)
         { return db.RunSql("update Sample set Count=Count+1 where ID=?", {id}); }},
        {"plain statement", false,
         [](Tavrel::CADODatabase& db) { return db.RunSql("delete from Sample where ID < 0"); }},
        {"begin", false, [](Tavrel::CADODatabase& db) { return db.BeginTrans(); }},
        {"savepoint", true, [](Tavrel::CADODatabase& db) { return db.BeginSavepoint(); }},
        {"commit", true, [](Tavrel::CADODatabase& db) { return db.CommitTrans(); }},
        {"rollback", true, [](Tavrel::CADODatabase& db) { return db.RollbackTrans(); }},
        {"close", true,
         [](Tavrel::CADODatabase& db)
         {
             db.Close();
             return 0;
         }},
    };
    Tavrel::OpenOptions options;
    options.statementTimeoutMs = 300;
    options.answerGraceMs = 300;
    for (const Operation& op : operations)
    {
        Tavrel::CADODatabase db;
        ASSERT_EQ(db.Open(Uri(), options), 1) << db.GetLastError();
        Tavrel::ResultSet rs;
        ASSERT_EQ(db.Query("select pg_backend_pid() as p", {}, rs), 1) << db.GetLastError();
        int backend = 0;
        ASSERT_TRUE(Tavrel::ToInt(rs.cells[0], backend));
        // A prepared statement in the cache: closing drops it on the server too.
        ASSERT_EQ(db.Query("select Name from Sample where ID=?", {id}, rs), 1);
        if (op.inTransaction)
        {
            ASSERT_EQ(db.BeginTrans(), 1) << db.GetLastError();
        }

        ASSERT_EQ(::kill(backend, SIGSTOP), 0) << op.name;
        auto result = std::async(std::launch::async, [&] { return op.run(db); });
        const bool ended = result.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
        ::kill(backend, SIGCONT); // lets a hung call finish, so the test can end
        ASSERT_TRUE(ended) << op.name << " waited for a server that does not answer";
        EXPECT_EQ(result.get(), 0) << op.name;
        if (std::string(op.name) == "close")
        {
            EXPECT_FALSE(db.IsOpen());
            continue;
        }
        EXPECT_NE(db.GetLastError().find("did not answer within 1 s"), std::string::npos)
            << op.name << ": " << db.GetLastError();
        // Given up: inside the transaction the next operation fails at once with the
        // same reason; once the transaction is ended, the next one connects again.
        if (db.InTransaction())
        {
            EXPECT_EQ(db.Query("select 1 as one", {}, rs), 0) << op.name;
            EXPECT_NE(db.GetLastError().find("did not answer"), std::string::npos) << op.name;
            EXPECT_EQ(db.RollbackTrans(), 1) << op.name;
        }
        EXPECT_EQ(db.Query("select pg_backend_pid() as p", {}, rs), 1)
            << op.name << ": " << db.GetLastError();
        int now = 0;
        ASSERT_TRUE(Tavrel::ToInt(rs.cells[0], now));
        EXPECT_NE(now, backend) << op.name << ": a new connection";
    }
}
#endif

// While another program holds the write lock, a writer that read first (as init
// --force does) in a deferred transaction would give up after a few milliseconds with
// "database is locked", whatever the lock timeout: it cannot wait to upgrade. Writers
// take the lock at the start and wait for it, on rollback-journal and WAL files alike.
TEST_F(RecordStoreTest, SqliteWritersWaitForTheWriteLock)
{
    if (envcat_test::IsPostgres())
        GTEST_SKIP() << "SQLite's file lock";
    for (const char* journal : {"delete", "wal"})
    {
        {
            Tavrel::CADODatabase setup;
            ASSERT_EQ(setup.Open(Uri()), 1);
            Tavrel::ResultSet mode;
            ASSERT_EQ(setup.Query(std::string("pragma journal_mode=") + journal, {}, mode), 1);
        }
        for (const bool released : {true, false})
        {
            Tavrel::OpenOptions options;
            options.lockTimeoutMs = released ? 5000 : 300;
            Tavrel::CADODatabase holder, writer;
            ASSERT_EQ(holder.Open(Uri()), 1);
            ASSERT_EQ(writer.Open(Uri(), options), 1);
            ASSERT_EQ(holder.BeginTrans(), 1) << holder.GetLastError();
            ASSERT_EQ(holder.RunSql("insert into Sample (Name) values (?)", {std::string("h")}), 1);
            std::thread release;
            if (released)
                release = std::thread(
                    [&]
                    {
                        std::this_thread::sleep_for(std::chrono::milliseconds(300));
                        holder.CommitTrans();
                    });
            const auto start = std::chrono::steady_clock::now();
            int ok = writer.BeginTrans();
            Tavrel::ResultSet count;
            ok = ok && writer.Query("select count(*) as n from Sample", {}, count);
            ok = ok && writer.RunSql("insert into Sample (Name) values (?)", {std::string("w")});
            ok = ok && writer.CommitTrans();
            const auto waited = std::chrono::steady_clock::now() - start;
            if (release.joinable())
                release.join();
            const std::string why = writer.GetLastError();
            if (writer.InTransaction())
                writer.RollbackTrans();
            if (!released)
                holder.RollbackTrans();
            if (released)
            {
                EXPECT_EQ(ok, 1) << journal << ": " << why;
            }
            else
            {
                EXPECT_EQ(ok, 0) << journal;
                EXPECT_NE(why.find("lock wait timed out"), std::string::npos) << journal << why;
                EXPECT_GE(waited, std::chrono::milliseconds(250))
                    << journal << ": gave up before the lock timeout";
            }
        }
    }
}
} // namespace
