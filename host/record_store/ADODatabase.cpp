#include "ADODatabase.h"

#include "ADODatabaseDeadline.h"
#include "ConnInfo.h"
#include "NumberText.h"
#include "SqliteStatements.h"
#include "SystemCalls.h"

#include <soci/postgresql/soci-postgresql.h>
#include <soci/soci.h>
#include <soci/sqlite3/soci-sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <unordered_map>

namespace Tavrel
{
namespace
{
// Rewrites "?" placeholders to SOCI's ":pN", leaving quoted literals alone.
std::string RewritePlaceholders(const std::string& sql)
{
    std::string out;
    out.reserve(sql.size() + 8);
    int n = 0;
    char quote = 0;
    for (char c : sql)
    {
        if (quote)
        {
            if (c == quote)
                quote = 0;
            out += c;
        }
        else if (c == '\'' || c == '"')
        {
            quote = c;
            out += c;
        }
        else if (c == '?')
        {
            out += ":p";
            out += std::to_string(++n);
        }
        else
        {
            out += c;
        }
    }
    return out;
}

std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// SOCI's "Fatal error. ERROR:  x\n while executing "…" with :p1=…" as "x": the
// server's own words, without SOCI's framing or the statement.
std::string ServerText(std::string text)
{
    // Neither the statement nor the server's pointer into it ("LINE 1: …" and a caret)
    // means anything to a user: the message ends before them.
    for (const char* tail : {"\n while ", "\nLINE "})
    {
        const size_t at = text.find(tail);
        if (at != std::string::npos)
            text.erase(at);
    }
    const size_t error = text.find("ERROR:");
    if (error != std::string::npos)
        text.erase(0, error + 6);
    const size_t start = text.find_first_not_of(" ");
    text.erase(0, start == std::string::npos ? text.size() : start);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
    return text;
}

std::string SqlState(const std::exception& e)
{
    if (const auto* pe = dynamic_cast<const soci::postgresql_soci_error*>(&e))
        return pe->sqlstate();
    return std::string();
}

// The connection to the server is gone: libpq says so, or the server ended the
// session (a restart, pg_terminate_backend) or refused it.
bool ConnectionLost(const std::exception& e, PGconn* pg)
{
    const std::string state = SqlState(e);
    return (pg && PQstatus(pg) == CONNECTION_BAD) || state.rfind("08", 0) == 0 ||
           state == "57P01" || state == "57P02" || state == "57P03";
}

// The server refused the statement for want of a right (a revoked grant or role), or
// the SQLite file may only be read.
bool PermissionDenied(const std::exception& e, Engine engine)
{
    if (engine == Engine::PostgreSQL)
        return SqlState(e) == "42501";
    const std::string text = e.what();
    return engine == Engine::Sqlite && (text.find("readonly database") != std::string::npos ||
                                        text.find("access permission denied") != std::string::npos);
}

// SQLite's own words for a file another connection holds locked.
bool SqliteBusy(const std::string& text)
{
    return text.find("database is locked") != std::string::npos ||
           text.find("database table is locked") != std::string::npos;
}

// The first key of the catalog's writer lock ("envc"), so it meets no other program's
// advisory locks; the second is the catalog's schema.
constexpr int kWriterLockClass = 0x656e7663;

constexpr const char* kSqliteBusyText =
    "the catalog is in use by another program (lock wait timed out); try again when it has "
    "finished";

// What went wrong, named first, then the database's own words: a caller that shows
// "cannot read X: <this>" tells a lock from a lost server, a missing right or a
// missing table.
std::string Describe(const std::exception& e, Engine engine, PGconn* pg)
{
    const std::string text = ServerText(e.what());
    std::string cause;
    if (engine == Engine::PostgreSQL)
    {
        const std::string state = SqlState(e);
        if (ConnectionLost(e, pg))
            cause = "lost the connection to the database server";
        else if (state == "55P03")
            cause = "lock wait timed out (another user holds the rows or table)";
        else if (state == "40P01" || state == "40001")
            cause = "another user was writing the same rows at the same time";
        else if (state == "57014" && text.find("statement timeout") != std::string::npos)
            cause = "the statement ran longer than the statement timeout";
        else if (PermissionDenied(e, engine))
            cause = "permission denied";
        else if (state == "42P01")
            cause = "a table is missing";
    }
    else if (engine == Engine::Sqlite)
    {
        // SOCI's framing around SQLite's "database is locked" says nothing to a user:
        // the cause alone, plainly.
        if (SqliteBusy(text))
            return kSqliteBusyText;
        if (text.find("no such table") != std::string::npos)
            cause = "a table is missing";
        else if (PermissionDenied(e, engine))
            cause = "permission denied";
    }
    return cause.empty() ? text : cause + ": " + text;
}

// Another session holds what this one must write (the catalog's writer lock, rows, the
// SQLite file) or wrote the same rows at the same time: the writer that failed changed
// nothing and may simply try again.
bool WriteConflict(const std::exception& e, Engine engine, PGconn* pg)
{
    if (engine == Engine::Sqlite)
        return SqliteBusy(e.what());
    const std::string state = SqlState(e);
    return !ConnectionLost(e, pg) && (state == "55P03" || state == "40P01" || state == "40001");
}

// Storage that a prepared statement's placeholders stay bound to between runs.
struct Holder
{
    int i = 0;
    double d = 0;
    std::string s;
    soci::indicator ind = soci::i_ok;
};

struct Prepared
{
    explicit Prepared(soci::session& session) : st(session) {}
    soci::statement st;
    soci::row row;
    std::deque<Holder> holders; // a deque keeps addresses stable while binding
    bool query = false;
};

char TypeCode(const SqlValue& v)
{
    return std::visit(
        Overloaded{
            [](SqlNull) { return 'n'; },
            [](int) { return 'i'; },
            [](double) { return 'd'; },
            [](const std::string&) { return 's'; },
        },
        v);
}

void Fill(Holder& h, const SqlValue& v)
{
    h.ind = soci::i_ok;
    std::visit(
        Overloaded{
            [&](SqlNull) { h.ind = soci::i_null; },
            [&](int i) { h.i = i; },
            [&](double d) { h.d = d; },
            [&](const std::string& s) { h.s = s; },
        },
        v);
}

// Binds the holder's member of the value's kind to the next placeholder; NULL binds
// as text (PostgreSQL infers the column's type from an untyped NULL).
void Exchange(soci::statement& st, Holder& h, const SqlValue& v)
{
    std::visit(
        Overloaded{
            [&](SqlNull) { st.exchange(soci::use(h.s, h.ind)); },
            [&](int) { st.exchange(soci::use(h.i, h.ind)); },
            [&](double) { st.exchange(soci::use(h.d, h.ind)); },
            [&](const std::string&) { st.exchange(soci::use(h.s, h.ind)); },
        },
        v);
}

SqlValue CellOf(const soci::row& row, size_t i)
{
    if (row.get_indicator(i) == soci::i_null)
        return SqlNull{};
    switch (row.get_properties(i).get_data_type())
    {
    case soci::dt_string:
    case soci::dt_xml:
        return row.get<std::string>(i);
    case soci::dt_double:
        return row.get<double>(i);
    case soci::dt_integer:
        return row.get<int>(i);
    case soci::dt_long_long:
    {
        const long long v = row.get<long long>(i);
        if (v >= INT32_MIN && v <= INT32_MAX)
            return static_cast<int>(v);
        return static_cast<double>(v);
    }
    case soci::dt_unsigned_long_long:
    {
        const unsigned long long v = row.get<unsigned long long>(i);
        if (v <= INT32_MAX)
            return static_cast<int>(v);
        return static_cast<double>(v);
    }
    default:
        return SqlNull{};
    }
}

// Runs the statements that carry parameters, each prepared once per text and kept in
// a bounded cache. One runner for each engine; failures throw.
class StatementRunner
{
public:
    virtual ~StatementRunner() = default;
    // Runs sql with params: its rows into out when given, else the rows it changed
    // into changed (-1 when unknown).
    virtual void Run(const std::string& sql, const SqlParams& params, ResultSet* out,
                     long long& changed) = 0;
    // Drops the prepared form of sql after it failed, so the next run prepares anew.
    virtual void Forget(const std::string& sql) = 0;
    // Drops every prepared statement: a schema change makes them stale.
    virtual void Clear() = 0;
};

// SQLite on the connection's own handle: SOCI's SQLite backend turns every value into
// text and back, which made a 100-row read almost twice as slow as sqlite3 itself.
class NativeSqliteRunner : public StatementRunner
{
public:
    explicit NativeSqliteRunner(sqlite_api::sqlite3* db) : m_statements(db) {}
    void Run(const std::string& sql, const SqlParams& params, ResultSet* out,
             long long& changed) override
    {
        m_statements.Run(sql, params, out, changed);
    }
    // A failed statement is reset and stays valid.
    void Forget(const std::string&) override {}
    void Clear() override { m_statements.Clear(); }

private:
    SqliteStatements m_statements;
};

// PostgreSQL through SOCI's prepared statements, cached by text and parameter kinds.
class SociRunner : public StatementRunner
{
public:
    explicit SociRunner(soci::session& session) : m_session(session) {}
    void Run(const std::string& sql, const SqlParams& params, ResultSet* out,
             long long& changed) override
    {
        Prepared* p = Prepare(sql, params, out != nullptr);
        bool got = p->st.execute(true);
        if (!out)
        {
            changed = p->st.get_affected_rows();
            return;
        }
        const soci::row& row = p->row;
        out->columns.reserve(row.size());
        for (size_t i = 0; i < row.size(); ++i)
            out->columns.push_back(Lower(row.get_properties(i).get_name()));
        out->cells.reserve(row.size() * 16);
        while (got)
        {
            for (size_t i = 0; i < row.size(); ++i)
                out->cells.push_back(CellOf(row, i));
            got = p->st.fetch();
        }
    }
    void Forget(const std::string& sql) override
    {
        for (auto it = m_cache.begin(); it != m_cache.end();)
        {
            if (it->first.compare(0, sql.size(), sql) == 0)
                it = m_cache.erase(it);
            else
                ++it;
        }
    }
    void Clear() override { m_cache.clear(); }

private:
    // Finds or prepares the statement for this text and these parameter kinds.
    Prepared* Prepare(const std::string& sql, const SqlParams& params, bool query)
    {
        std::string key = sql;
        key += '\x1f';
        key += query ? 'q' : 'x';
        for (const auto& p : params)
            key += TypeCode(p);
        auto it = m_cache.find(key);
        if (it != m_cache.end())
        {
            for (size_t i = 0; i < params.size(); ++i)
                Fill(it->second->holders[i], params[i]);
            return it->second.get();
        }
        if (m_cache.size() >= kStatementCacheSize)
            m_cache.clear();
        auto p = std::make_unique<Prepared>(m_session);
        p->query = query;
        for (size_t i = 0; i < params.size(); ++i)
        {
            p->holders.emplace_back();
            Holder& h = p->holders.back();
            Fill(h, params[i]);
            Exchange(p->st, h, params[i]);
        }
        if (query)
            p->st.exchange(soci::into(p->row));
        p->st.alloc();
        p->st.prepare(RewritePlaceholders(sql));
        p->st.define_and_bind();
        Prepared* raw = p.get();
        m_cache.emplace(std::move(key), std::move(p));
        return raw;
    }

    soci::session& m_session;
    std::unordered_map<std::string, std::unique_ptr<Prepared>> m_cache;
};
} // namespace

bool IsIdentifier(const std::string& name)
{
    if (name.empty() || name.size() > 63)
        return false;
    for (size_t i = 0; i < name.size(); ++i)
    {
        const char c = name[i];
        const bool alpha = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        const bool digit = c >= '0' && c <= '9';
        if (!(alpha || (i > 0 && digit)))
            return false;
    }
    return true;
}

namespace
{
unsigned long long NextSerial()
{
    static std::atomic<unsigned long long> serial{0};
    return ++serial;
}
} // namespace

// The last round trip of any connection was a commit that got no answer.
std::atomic<bool> g_commitUnknown{false};
// The last failure of any connection, rollbacks after it aside, was a write conflict.
std::atomic<bool> g_writeConflict{false};
// How many user-action scopes are open, and the number of the current user action.
std::atomic<int> g_actionScopes{0};
std::atomic<unsigned long long> g_userAction{0};
std::atomic<Tavrel::ServerFault> g_serverFault{Tavrel::ServerFault::None};
std::atomic<Tavrel::LongWaitHandler> g_longWaitHandler{nullptr};

struct CADODatabase::Impl
{
    std::unique_ptr<soci::session> session;
    // After the session, so it is destroyed first: its statements belong to it.
    std::unique_ptr<StatementRunner> runner;
    Engine engine = Engine::None;
    CString uri;
    CString lastError;
    bool inTransaction = false;
    unsigned long long transactionSerial = 0;
    unsigned long long openSerial = 0;
    int savepoints = 0; // open savepoint levels
    long long affected = -1;
    unsigned long failures = 0;
    bool conflict = false; // the last failure was a write conflict
    // PostgreSQL: the connection, the longest wait for one answer of the server (0:
    // none) and, once the connection is gone, why. What it was opened with stays for
    // connecting again (in memory only: the URI may hold a password).
    PGconn* pg = nullptr;
    std::chrono::milliseconds answerLimit{0};
    std::chrono::milliseconds armedLimit{0}; // the bound of the round trip under way
    AnswerDeadline deadline;
    std::string lost, lostCause; // why the operations fail; how the connection was lost
    ServerFault lostFault = ServerFault::None;
    std::string secretUri, conninfo;
    OpenOptions options;
    // No new attempt to connect again before this time (after one failed), or, in a
    // user-action scope, within the user action that found the loss or failed to
    // connect again.
    std::chrono::steady_clock::time_point retryAfter;
    unsigned long long lostInAction = 0;
    bool commitUnknown = false;

    int Fail(const std::string& what, bool writeConflict = false)
    {
        lastError = what;
        ++failures;
        conflict = writeConflict;
        if (writeConflict || g_writeConflict.load(std::memory_order_relaxed))
            g_writeConflict = writeConflict;
        return 0;
    }

    // Runs f, one or more round trips to the server, within the answer limit; an
    // exception becomes a failure whose reason is kept. A lost connection outside a
    // transaction is connected again first. A rollback (ending) keeps the note that the
    // failure before it was a write conflict or a server fault, for the message that
    // follows.
    template <class F> int Guard(F&& f, bool ending = false)
    {
        if (engine == Engine::None)
            return Fail("no database is open");
        commitUnknown = false;
        if (g_commitUnknown.load(std::memory_order_relaxed))
            g_commitUnknown = false;
        if (!ending && g_writeConflict.load(std::memory_order_relaxed))
            g_writeConflict = false;
        if (!ending)
            g_serverFault = ServerFault::None;
        const auto started = std::chrono::steady_clock::now();
        const int result = TimedRoundTrip(f);
        if (g_actionScopes > 0 &&
            std::chrono::steady_clock::now() - started >= std::chrono::milliseconds(kLongWaitMs))
        {
            if (const LongWaitHandler handler = g_longWaitHandler)
                handler();
        }
        return result;
    }

    template <class F> int TimedRoundTrip(F&& f)
    {
        if (!lost.empty())
        {
            // Inside a transaction the server has discarded what was done: fail until
            // the caller ends it, so no remaining statement runs on its own.
            if (inTransaction || !MayReconnect() || !Reconnect())
            {
                g_serverFault = lostFault;
                return Fail(lost);
            }
        }
        armedLimit = RoundTripLimit();
        deadline.Arm(pg ? PQsocket(pg) : -1, armedLimit);
        try
        {
            const int result = f();
            return deadline.Disarm() ? NoAnswer() : result;
        }
        catch (const std::exception& e)
        {
            if (deadline.Disarm())
                return NoAnswer();
            const std::string why = Describe(e, engine, pg);
            if (engine == Engine::PostgreSQL && ConnectionLost(e, pg))
            {
                Lose(why, ServerFault::ConnectionLost);
                g_serverFault = lostFault;
            }
            else if (PermissionDenied(e, engine))
                g_serverFault = ServerFault::PermissionDenied;
            return Fail(why, WriteConflict(e, engine, pg));
        }
    }

    // While a person waits (a user-action scope is open), the shorter interactive
    // bound, if any.
    std::chrono::milliseconds RoundTripLimit() const
    {
        const std::chrono::milliseconds interactive(std::max(0, options.interactiveAnswerMs));
        if (g_actionScopes > 0 && interactive.count() > 0 &&
            (answerLimit.count() == 0 || interactive < answerLimit))
            return interactive;
        return answerLimit;
    }

    // The connection is gone. What was learnt about it (kept by its open serial) no
    // longer holds from now on, even before the next operation connects again.
    void Lose(const std::string& why, ServerFault fault)
    {
        lost = lostCause = why;
        lostFault = fault;
        retryAfter = std::chrono::steady_clock::time_point();
        lostInAction = g_userAction;
        openSerial = NextSerial();
    }

    bool MayReconnect() const
    {
        if (g_actionScopes > 0)
            return g_userAction != lostInAction;
        return std::chrono::steady_clock::now() >= retryAfter;
    }

    // The server let the answer limit pass: its socket is shut down, so the
    // connection is of no further use; the next operation connects again.
    int NoAnswer()
    {
        Lose(NoAnswerText() + "; the connection was closed", ServerFault::NoAnswer);
        g_serverFault = lostFault;
        return Fail(lost);
    }

    std::string NoAnswerText() const
    {
        const long long seconds = (armedLimit.count() + 999) / 1000;
        return "the database server did not answer within " + std::to_string(seconds) + " s";
    }

    // Drops the connection's statements and then the connection. On a lost one the
    // statements' clean-up fails at once on the closed socket.
    void DropSession()
    {
        runner.reset();
        session.reset();
        pg = nullptr;
    }

    // Connects to PostgreSQL with conninfo and sets the session up: the timeouts, no
    // notices. Nonzero on success; on failure nothing is connected.
    int ConnectPostgres()
    {
        try
        {
            session = std::make_unique<soci::session>(*soci::factory_postgresql(), conninfo);
        }
        catch (const std::exception& e)
        {
            session.reset();
            // libpq repeats a malformed URI, password included, in its messages.
            return Fail(ScrubSecrets(e.what(), secretUri));
        }
        pg = static_cast<soci::postgresql_session_backend*>(session->get_backend())->conn_;
        runner = std::make_unique<SociRunner>(*session);
        // The server's notices (a warning before it ends the connection) would go
        // to stderr beside our own message; the error that follows says enough.
        PQsetNoticeProcessor(
            pg, [](void*, const char*) {}, nullptr);
        // A lock held by another user, or a statement that runs away, ends in an
        // error of the server instead of an endless wait; a server that gives no
        // answer at all is cut off by our own limit a little later.
        const int statementMs = std::max(0, options.statementTimeoutMs);
        answerLimit =
            statementMs > 0
                ? std::chrono::milliseconds(statementMs + std::max(0, options.answerGraceMs))
                : std::chrono::milliseconds(0);
        armedLimit = answerLimit;
        deadline.Arm(PQsocket(pg), armedLimit);
        std::string why;
        try
        {
            *session << "set client_min_messages to warning";
            *session << "set lock_timeout = " + std::to_string(std::max(0, options.lockTimeoutMs));
            *session << "set statement_timeout = " + std::to_string(statementMs);
        }
        catch (const std::exception& e)
        {
            why = Describe(e, engine, pg);
        }
        if (deadline.Disarm())
            why = NoAnswerText();
        if (why.empty())
            return 1;
        DropSession();
        return Fail(why);
    }

    // One attempt to connect again to a server whose connection was lost; its
    // prepared statements went with the old connection.
    int Reconnect()
    {
        DropSession();
        savepoints = 0;
        if (!ConnectPostgres())
        {
            std::string why = lastError;
            std::replace(why.begin(), why.end(), '\n', ' ');
            lost = lostCause + "; connecting again failed: " + why;
            retryAfter = std::chrono::steady_clock::now() +
                         std::chrono::milliseconds(std::max(0, options.reconnectPauseMs));
            lostInAction = g_userAction;
            return 0;
        }
        lost.clear();
        lostCause.clear();
        return 1;
    }

    // PostgreSQL: the catalog's writer lock, held until the transaction ends. Read
    // committed lets two writers each read that a name is free and both insert it; with
    // every writing transaction taking this lock first, the second one waits (up to the
    // lock timeout) and its reads, each a new snapshot, see what the first committed.
    // One lock per catalog: its schema, within the database the lock belongs to.
    void TakeWriterLock()
    {
        try
        {
            *session << "select pg_advisory_xact_lock(" + std::to_string(kWriterLockClass) +
                            ", coalesce((select cast(oid as integer) from pg_catalog.pg_namespace "
                            "where nspname = current_schema()), 0))";
        }
        catch (...)
        {
            // The transaction is begun: end it before the failure is reported.
            try
            {
                session->rollback();
            }
            catch (...)
            {
            }
            throw;
        }
    }

    // Opens a transaction; a read-only one sees one snapshot of the catalog.
    int Begin(bool readOnly)
    {
        if (inTransaction)
            return Fail("a transaction is already open");
        return Guard(
            [&]
            {
                if (readOnly && engine == Engine::PostgreSQL)
                    *session << "begin transaction isolation level repeatable read, read only";
                else if (!readOnly && engine == Engine::Sqlite)
                    // A writer takes the write lock at once, waiting for it: a deferred
                    // transaction that read first and then wants to write while another
                    // program writes fails at once instead (SQLite cannot wait there
                    // without risking a deadlock, nor, on a WAL file, keep its snapshot).
                    // Holding it, every read of the transaction sees what the writer
                    // before committed.
                    *session << "begin immediate";
                else
                    session->begin();
                if (!readOnly && engine == Engine::PostgreSQL)
                    TakeWriterLock();
                inTransaction = true;
                transactionSerial = NextSerial();
                savepoints = 0;
                return 1;
            });
    }

    // Ends savepoint level and every deeper one, undoing their work first when asked.
    int EndSavepoint(int level, bool undo)
    {
        if (engine == Engine::None || !inTransaction || level < 1 || level > savepoints)
            return Fail("no such savepoint");
        return Guard(
            [&]
            {
                const std::string name = "envcat_sp" + std::to_string(level);
                if (undo)
                    *session << "rollback to savepoint " + name;
                *session << "release savepoint " + name;
                savepoints = level - 1;
                return 1;
            },
            undo);
    }
};

CADODatabase::CADODatabase() : m_impl(std::make_unique<Impl>()) {}

CADODatabase::~CADODatabase()
{
    Close();
}

int CADODatabase::Open(const CString& uri)
{
    return Open(uri, OpenOptions{});
}

int CADODatabase::Open(const CString& uri, const OpenOptions& options)
{
    Close();
    Impl& d = *m_impl;
    try
    {
        if (uri.rfind("sqlite:", 0) == 0)
        {
            const std::string path = uri.substr(7);
            if (path.empty())
                return d.Fail("sqlite: URI without a file path");
            if (path != ":memory:")
            {
                const auto parent = Nerova::sys::PathOf(path).parent_path();
                std::error_code ec;
                if (!parent.empty() && !std::filesystem::is_directory(parent, ec))
                    return d.Fail("folder does not exist: " + Nerova::sys::Utf8Of(parent));
                if (std::filesystem::is_directory(Nerova::sys::PathOf(path), ec))
                    return d.Fail(path + " is a directory");
                if (!options.create && !std::filesystem::exists(Nerova::sys::PathOf(path), ec))
                    return d.Fail("no catalog at " + path);
            }
            // SOCI reads the file name from "db=..."; quotes keep spaces in the path.
            if (path.find('"') != std::string::npos)
                return d.Fail("a SQLite path must not contain a double quote");
            d.session = std::make_unique<soci::session>(*soci::factory_sqlite3(),
                                                        "db=\"" + path + "\" timeout=5");
            d.engine = Engine::Sqlite;
            sqlite_api::sqlite3* conn =
                static_cast<soci::sqlite3_session_backend*>(d.session->get_backend())->conn_;
            d.runner = std::make_unique<NativeSqliteRunner>(conn);
            // A file another program holds locked is waited for up to the lock timeout
            // (0: without limit), as on PostgreSQL.
            sqlite_api::sqlite3_busy_timeout(conn, options.lockTimeoutMs > 0 ? options.lockTimeoutMs
                                                                             : INT32_MAX);
            // A file that is not a database only shows on the first statement.
            int n = 0;
            *d.session << "select count(*) from sqlite_master", soci::into(n);
        }
        else if (uri.rfind("postgresql://", 0) == 0 || uri.rfind("postgres://", 0) == 0)
        {
            std::string error;
            if (!PostgresConnectString(uri, d.conninfo, error))
                return d.Fail(error);
            d.engine = Engine::PostgreSQL;
            d.secretUri = uri;
            d.options = options;
            if (!d.ConnectPostgres())
            {
                const std::string why = d.lastError;
                Close();
                return d.Fail(why);
            }
        }
        else
        {
            return d.Fail("unknown database URI (expected sqlite:PATH, sqlite::memory: or "
                          "postgresql://...): " +
                          RedactUri(uri));
        }
    }
    catch (const std::exception& e)
    {
        d.DropSession();
        d.engine = Engine::None;
        // Another program holding the file locked past the lock timeout is named as
        // such, without SOCI's framing.
        if (uri.rfind("sqlite:", 0) == 0 && SqliteBusy(e.what()))
            return d.Fail(kSqliteBusyText);
        // libpq repeats a malformed URI, password included, in its messages.
        return d.Fail(ScrubSecrets(e.what(), uri));
    }
    d.uri = RedactUri(uri);
    d.openSerial = NextSerial();
    return 1;
}

void CADODatabase::Close()
{
    Impl& d = *m_impl;
    // Dropping prepared statements and the open transaction are round trips too.
    if (d.session && d.lost.empty())
        d.Guard(
            [&]
            {
                d.runner.reset();
                if (d.inTransaction)
                    d.session->rollback();
                return 1;
            });
    d.DropSession();
    d.inTransaction = false;
    d.savepoints = 0;
    d.answerLimit = std::chrono::milliseconds(0);
    d.lost.clear();
    d.lostCause.clear();
    d.secretUri.clear();
    d.conninfo.clear();
    d.commitUnknown = false;
    d.engine = Engine::None;
    d.uri.clear();
    d.openSerial = 0;
}

bool CADODatabase::IsOpen() const
{
    // A lost connection stays open: the next operation connects again.
    return m_impl->engine != Engine::None;
}

bool CADODatabase::IsConnectionLost() const
{
    return !m_impl->lost.empty();
}

bool CADODatabase::IsCommitOutcomeUnknown() const
{
    return m_impl->commitUnknown;
}

bool IsAnyCommitOutcomeUnknown()
{
    return g_commitUnknown;
}

bool CADODatabase::IsWriteConflict() const
{
    return m_impl->conflict;
}

bool IsAnyWriteConflict()
{
    return g_writeConflict;
}

void NoteUserAction()
{
    ++g_userAction;
}

ServerFault TakeServerFault()
{
    return g_serverFault.exchange(ServerFault::None);
}

void SetLongWaitHandler(LongWaitHandler handler)
{
    g_longWaitHandler = handler;
}

CUserActionScope::CUserActionScope()
{
    ++g_actionScopes;
}

CUserActionScope::~CUserActionScope()
{
    --g_actionScopes;
}

Engine CADODatabase::GetEngine() const
{
    return m_impl->engine;
}

const CString& CADODatabase::GetUri() const
{
    return m_impl->uri;
}

long long CADODatabase::GetAffectedRows() const
{
    return m_impl->affected;
}

const CString& CADODatabase::GetLastError() const
{
    return m_impl->lastError;
}

unsigned long CADODatabase::GetFailureCount() const
{
    return m_impl->failures;
}

int CADODatabase::RunSql(const CString& sql)
{
    Impl& d = *m_impl;
    return d.Guard(
        [&]
        {
            // Schema changes make prepared statements stale.
            d.runner->Clear();
            *d.session << sql;
            return 1;
        });
}

int CADODatabase::RunSql(const CString& sql, const SqlParams& params)
{
    if (params.empty())
        return RunSql(sql);
    Impl& d = *m_impl;
    d.affected = -1;
    const int ok = d.Guard(
        [&]
        {
            d.runner->Run(sql, params, nullptr, d.affected);
            return 1;
        });
    if (!ok && d.runner)
        d.runner->Forget(sql);
    return ok;
}

int CADODatabase::Query(const CString& sql, const SqlParams& params, ResultSet& out)
{
    out.Clear();
    Impl& d = *m_impl;
    const int ok = d.Guard(
        [&]
        {
            long long changed = 0;
            d.runner->Run(sql, params, &out, changed);
            return 1;
        });
    if (!ok)
    {
        out.Clear();
        if (d.runner)
            d.runner->Forget(sql);
    }
    return ok;
}

int CADODatabase::BeginTrans()
{
    return m_impl->Begin(false);
}

int CADODatabase::BeginReadTrans()
{
    return m_impl->Begin(true);
}

int CADODatabase::BeginSavepoint()
{
    Impl& d = *m_impl;
    if (d.engine == Engine::None || !d.inTransaction)
        return d.Fail("no transaction is open");
    return d.Guard(
        [&]
        {
            *d.session << "savepoint envcat_sp" + std::to_string(d.savepoints + 1);
            return ++d.savepoints;
        });
}

int CADODatabase::ReleaseSavepoint(int level)
{
    return m_impl->EndSavepoint(level, false);
}

int CADODatabase::RollbackToSavepoint(int level)
{
    return m_impl->EndSavepoint(level, true);
}

int CADODatabase::CommitTrans()
{
    Impl& d = *m_impl;
    if (d.engine == Engine::None || !d.inTransaction)
        return d.Fail("no transaction is open");
    d.inTransaction = false;
    d.savepoints = 0;
    // Lost before the commit was sent: the server discarded the transaction.
    if (!d.lost.empty())
        return d.Fail(d.lost + "; nothing was saved");
    const auto rollback = [&]
    {
        d.session->rollback();
        return 1;
    };
    // A statement of the transaction failed: PostgreSQL has aborted it and would
    // answer COMMIT with a rollback, which SOCI takes for success.
    if (d.pg && PQtransactionStatus(d.pg) == PQTRANS_INERROR)
    {
        const bool conflict = d.conflict;
        d.Guard(rollback, true);
        return d.Fail("a statement of the transaction failed, so nothing of it was saved",
                      conflict);
    }
    if (d.Guard(
            [&]
            {
                d.session->commit();
                return 1;
            }))
        return 1;
    if (!d.lost.empty())
    {
        // The commit went out and its answer never came: the server may have saved
        // the changes or not. Never repeated by itself; the caller says so.
        const std::string why = d.lastError;
        d.commitUnknown = true;
        g_commitUnknown = true;
        return d.Fail("the connection was lost during the commit; the changes may or may not "
                      "have been saved: " +
                      why);
    }
    // A commit that failed leaves nothing half-done; end the transaction the server
    // may still hold, keeping the commit's reason.
    const std::string why = d.lastError;
    const bool conflict = d.conflict;
    d.Guard(rollback, true);
    return d.Fail(why, conflict);
}

int CADODatabase::RollbackTrans()
{
    Impl& d = *m_impl;
    if (d.engine == Engine::None || !d.inTransaction)
        return d.Fail("no transaction is open");
    d.inTransaction = false;
    d.savepoints = 0;
    // The server ended the transaction with the connection; nothing of it was kept.
    if (!d.lost.empty())
        return 1;
    return d.Guard(
        [&]
        {
            d.session->rollback();
            return 1;
        },
        true);
}

bool CADODatabase::InTransaction() const
{
    return m_impl->inTransaction;
}

unsigned long long CADODatabase::GetTransactionSerial() const
{
    return m_impl->inTransaction ? m_impl->transactionSerial : 0;
}

unsigned long long CADODatabase::GetOpenSerial() const
{
    return m_impl->openSerial;
}

bool CADODatabase::IsReadOnlyFile() const
{
    const Impl& d = *m_impl;
    if (!d.session || d.engine != Engine::Sqlite)
        return false;
    sqlite_api::sqlite3* conn =
        static_cast<soci::sqlite3_session_backend*>(d.session->get_backend())->conn_;
    return sqlite_api::sqlite3_db_readonly(conn, "main") == 1;
}

int CADODatabase::BackupInto(const std::string& file)
{
    Impl& d = *m_impl;
    if (!d.session || d.engine != Engine::Sqlite)
        return d.Fail("a backup copy is made only of a SQLite catalog");
    sqlite_api::sqlite3* conn =
        static_cast<soci::sqlite3_session_backend*>(d.session->get_backend())->conn_;
    sqlite_api::sqlite3* copy = nullptr;
    if (sqlite_api::sqlite3_open_v2(file.c_str(), &copy, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK)
    {
        const std::string why = copy ? sqlite_api::sqlite3_errmsg(copy) : "out of memory";
        sqlite_api::sqlite3_close(copy);
        return d.Fail("cannot open " + file + ": " + why);
    }
    sqlite_api::sqlite3_backup* backup =
        sqlite_api::sqlite3_backup_init(copy, "main", conn, "main");
    int rc =
        backup ? sqlite_api::sqlite3_backup_step(backup, -1) : sqlite_api::sqlite3_errcode(copy);
    if (backup)
        sqlite_api::sqlite3_backup_finish(backup);
    std::string why = rc == SQLITE_DONE ? "" : sqlite_api::sqlite3_errstr(rc);
    if (sqlite_api::sqlite3_close(copy) != SQLITE_OK && why.empty())
        why = "cannot close the copy";
    if (!why.empty())
        return d.Fail("cannot copy the catalog: " + why);
    return 1;
}

int CADODatabase::Refuse(const CString& why)
{
    return m_impl->Fail(why);
}

bool CADODatabase::TableExists(const CString& table)
{
    bool exists = false;
    return FindTable(table, exists) && exists;
}

int CADODatabase::FindTable(const CString& table, bool& exists)
{
    exists = false;
    ResultSet rs;
    const Engine e = GetEngine();
    if (e == Engine::Sqlite)
    {
        if (!Query("select name from sqlite_master where type='table' and lower(name)=lower(?)",
                   {std::string(table)}, rs))
            return 0;
    }
    else if (e == Engine::PostgreSQL)
    {
        // The catalog, not information_schema: that one hides the tables a user has
        // no rights on, and a permission problem would read as a missing table.
        if (!Query("select c.relname from pg_catalog.pg_class c join pg_catalog.pg_namespace n "
                   "on n.oid=c.relnamespace where n.nspname=current_schema() and "
                   "c.relkind in ('r','p','v','f') and c.relname=lower(?)",
                   {std::string(table)}, rs))
            return 0;
    }
    else
    {
        return m_impl->Fail("no database is open");
    }
    exists = rs.Rows() > 0;
    return 1;
}

CADOTransaction::CADOTransaction(CADODatabase* db) : m_db(db)
{
    if (!db)
        return;
    if (db->InTransaction())
    {
        m_savepoint = db->BeginSavepoint();
        m_active = m_savepoint > 0;
    }
    else
    {
        m_active = db->BeginTrans() != 0;
    }
}

CADOTransaction::~CADOTransaction()
{
    if (m_active)
        Rollback();
}

int CADOTransaction::Commit()
{
    if (!m_active)
        return 0;
    m_active = false;
    return m_savepoint ? m_db->ReleaseSavepoint(m_savepoint) : m_db->CommitTrans();
}

int CADOTransaction::Rollback()
{
    if (!m_active)
        return 0;
    m_active = false;
    return m_savepoint ? m_db->RollbackToSavepoint(m_savepoint) : m_db->RollbackTrans();
}

CADOReadSnapshot::CADOReadSnapshot(CADODatabase* db) : m_db(db)
{
    if (!db)
        return;
    if (db->InTransaction())
    {
        m_active = true;
        return;
    }
    m_own = m_active = db->BeginReadTrans() != 0;
}

CADOReadSnapshot::~CADOReadSnapshot()
{
    // Nothing was written: ending the read transaction either way gives up its view.
    if (m_own)
        m_db->RollbackTrans();
}

bool IsNumeric(const char* text)
{
    double ignored = 0;
    return text && Nerova::ParseWholeNumber(text, ignored);
}

int EnsureDirectory(const char* path)
{
    if (!path || !*path)
        return 0;
    std::error_code ec;
    std::filesystem::create_directories(Nerova::sys::PathOf(path), ec);
    return std::filesystem::is_directory(Nerova::sys::PathOf(path), ec) ? 1 : 0;
}
} // namespace Tavrel
