#pragma once
// The host's database wrapper: one connection to SQLite or PostgreSQL (through SOCI),
// opened from a URI. Every value reaches the database as a bound parameter; the
// statement text only ever holds integers and configured table names.
//
// Nothing throws out of this class: each operation gives nonzero on success and
// keeps the reason of a failure for GetLastError().

#include "CString.h"
#include "ConnInfo.h"
#include "SqlValue.h"

#include <memory>

namespace Tavrel
{
enum class Engine
{
    None,
    Sqlite,
    PostgreSQL,
};

// How a database is opened.
struct OpenOptions
{
    // A missing SQLite file is created; without, it is an error ("no catalog at …").
    bool create = true;
    // The longest wait for a lock another session (SQLite: another program) holds, and
    // on PostgreSQL for one statement, in milliseconds; 0 waits without limit.
    int lockTimeoutMs = 5000;
    int statementTimeoutMs = 60000;
    // PostgreSQL: how much longer than the statement timeout we wait for the server's
    // answer before giving the connection up as dead (a frozen server never reports
    // its own timeout). No bound when the statement timeout is 0.
    int answerGraceMs = 5000;
    // PostgreSQL: the longest wait for one answer while a person waits for it (a
    // CUserActionScope is open: a dialog runs), when shorter than the bound above. A
    // click should be answered or refused within seconds, while batch work (an import,
    // an export) keeps the long bound. 0: the same bound as batch work.
    int interactiveAnswerMs = 8000;
    // PostgreSQL: after an attempt to connect again to a lost server failed, how long
    // operations fail at once with that reason before the next attempt, so one user
    // action of many statements tries (and waits for the connect timeout) once.
    int reconnectPauseMs = 2000;
};

class CADODatabase
{
public:
    CADODatabase();
    ~CADODatabase();
    CADODatabase(const CADODatabase&) = delete;
    CADODatabase& operator=(const CADODatabase&) = delete;

    // "sqlite:PATH", "sqlite::memory:" or "postgresql://…" (a libpq URI). A SQLite
    // file must be a database (or missing, then it is created unless the options say
    // otherwise); the folder must exist. PostgreSQL waits at most connect_timeout
    // (10 s unless the URI sets it) for the server, and afterwards at most the
    // statement timeout plus the answer grace for each answer: past that the
    // connection is closed and the operation fails with "the database server did
    // not answer …". No message holds a password.
    //
    // A PostgreSQL connection that is lost (the server restarted, the session was
    // ended, no answer in time) fails the operation that finds it out. Outside a
    // transaction the next operation (in a dialog: of the next user action, see
    // CUserActionScope) connects again, once, with the same URI and timeouts (without
    // a dialog an attempt that failed is not repeated for reconnectPauseMs); the open
    // serial changes, and statements are prepared anew. Inside a transaction every
    // operation fails until the caller ends the transaction: the server has discarded
    // its work, and its remaining statements must not run on a new connection one by
    // one. Nothing is ever run again by itself.
    int Open(const CString& uri);
    int Open(const CString& uri, const OpenOptions& options);
    void Close();
    bool IsOpen() const;
    Engine GetEngine() const;
    // The URI it was opened with, any password replaced by "***".
    const CString& GetUri() const;

    // Runs a statement that gives no rows. Placeholders are "?", filled from params.
    int RunSql(const CString& sql);
    int RunSql(const CString& sql, const SqlParams& params);
    // True from a commit whose answer never came until the next round trip: the changes
    // may or may not have been saved, and must not be written again on a guess.
    bool IsCommitOutcomeUnknown() const;
    // True while the connection is lost and not yet connected again.
    bool IsConnectionLost() const;

    // Rows changed by the last successful RunSql with parameters (-1 when unknown).
    long long GetAffectedRows() const;

    // Runs a query into rows. Placeholders as for RunSql.
    int Query(const CString& sql, const SqlParams& params, ResultSet& out);

    // The connection a recordset opens its queries on.
    CADODatabase* Connection() { return this; }

    // A transaction that may write. It takes the catalog's writer lock at once, waiting
    // up to the lock timeout for another writer: on SQLite the file's (BEGIN
    // IMMEDIATE), on PostgreSQL a transaction-level advisory lock of the catalog's
    // schema. So two writers never interleave: what the second reads after its begin
    // includes all the first one committed (checks by name hold until its commit).
    int BeginTrans();
    // A transaction for reading only, in which every query sees the same catalog: on
    // SQLite a read transaction (its snapshot is taken by the first query), on
    // PostgreSQL REPEATABLE READ, READ ONLY. Ended with CommitTrans or RollbackTrans.
    int BeginReadTrans();
    // Fails, rolling back, when a statement of the transaction failed and left it
    // aborted (PostgreSQL), whose COMMIT the server would turn into a rollback. A
    // commit whose answer never came (the connection was lost while waiting) fails
    // with IsCommitOutcomeUnknown() set: the server may have saved the changes.
    int CommitTrans();
    // On a lost connection it only ends the transaction, which the server discarded
    // with the connection, and gives nonzero.
    int RollbackTrans();
    bool InTransaction() const;
    // A number unique in this process for the open outermost transaction, 0 when none:
    // writes that see the same number belong to the same transaction.
    unsigned long long GetTransactionSerial() const;
    // A number unique in this process for the current connection (0: closed), so what
    // is learnt about a catalog once at open can be kept beside it. It changes when
    // the connection is found lost: what was learnt is looked up again.
    unsigned long long GetOpenSerial() const;
    // SQLite: the file could only be opened for reading (its permissions). False on
    // PostgreSQL, whose rights are the server's.
    bool IsReadOnlyFile() const;
    // SQLite: copies the whole database into the empty file at `file` with SQLite's
    // online backup, in one step under one read lock, so the copy is the database as
    // one moment left it while others read and write (a writer's commit is waited for
    // up to the lock timeout). Gives 0 with the reason for GetLastError() on failure
    // and on PostgreSQL.
    int BackupInto(const std::string& file);
    // Fails the caller's operation with this reason, kept for GetLastError(), for
    // checks made above the wrapper (a catalog that may not be written). Gives 0.
    int Refuse(const CString& why);

    // Savepoints inside the open transaction, nested: BeginSavepoint gives the level
    // (> 0) or 0 on failure; Release keeps what was done since, RollbackTo undoes it.
    // Both end that level and every deeper one.
    int BeginSavepoint();
    int ReleaseSavepoint(int level);
    int RollbackToSavepoint(int level);

    // True when the table exists (in the current schema on PostgreSQL); false too
    // when the check itself failed.
    bool TableExists(const CString& table);
    // The same check telling the two apart: 0 when it could not be made (the reason
    // in GetLastError), else nonzero with exists set. A table the user may not read
    // still exists.
    int FindTable(const CString& table, bool& exists);

    const CString& GetLastError() const;
    // True when the last failure was a write conflict: another user held what this
    // connection had to write (the catalog's writer lock or rows past the lock timeout,
    // on SQLite the file) or wrote the same rows at the same time (a deadlock or a
    // serialization failure the server broke). The transaction it ended changed
    // nothing; trying again may succeed.
    bool IsWriteConflict() const;
    // How many operations have failed on this connection so far. A read that finds
    // nothing and a read that failed look alike to a caller that only sees "no row";
    // the count tells them apart.
    unsigned long GetFailureCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// A transaction that rolls back when it goes out of scope without Commit(). Opened
// while the database is already in a transaction, it joins that one through a
// savepoint: Commit() releases the savepoint and leaves the ending to whoever opened
// the transaction, while Rollback() or the destructor undo exactly this part, so a
// failed unit never leaves half its work in the caller's transaction.
class CADOTransaction
{
public:
    explicit CADOTransaction(CADODatabase* db);
    ~CADOTransaction();
    CADOTransaction(const CADOTransaction&) = delete;
    CADOTransaction& operator=(const CADOTransaction&) = delete;

    // False when the transaction could not be started.
    bool IsActive() const { return m_active; }
    int Commit();
    int Rollback();

private:
    CADODatabase* m_db;
    int m_savepoint = 0; // > 0: joined through this savepoint level
    bool m_active = false;
};

// One consistent view of the catalog for a user-level read (a tree build and what is
// read with it, a type's walls, a search): a read transaction that ends when this goes
// out of scope. Inside an open transaction it joins that one.
class CADOReadSnapshot
{
public:
    explicit CADOReadSnapshot(CADODatabase* db);
    ~CADOReadSnapshot();
    CADOReadSnapshot(const CADOReadSnapshot&) = delete;
    CADOReadSnapshot& operator=(const CADOReadSnapshot&) = delete;

    // False when the read transaction could not be started.
    bool IsActive() const { return m_active; }

private:
    CADODatabase* m_db;
    bool m_own = false;
    bool m_active = false;
};

// When a lost connection is connected again. Without a user interface, the next
// operation outside a transaction does it. While a CUserActionScope lives (a dialog's
// modal run), only an operation of a later user action does, once per action: the
// action that found the connection lost fails as a whole (it is not connected again
// halfway), so its failure is reported and nothing of it half works.
// NoteUserAction marks the start of an action (a click, a key press).
void NoteUserAction();
// Why the last failed round trip of any connection failed, when the server was the
// cause: it gave no answer in time, the connection to it broke, or it refused the
// statement for want of a right (a grant or role revoked while the connection was
// open; on SQLite, a file that may only be read). Taken (and reset) by the message
// service, which names the cause under a database error.
enum class ServerFault
{
    None,
    NoAnswer,
    ConnectionLost,
    PermissionDenied,
};
ServerFault TakeServerFault();
// Called after a round trip during a user action that kept the user waiting at least
// kLongWaitMs (connecting again included): the window layer drops the clicks and keys
// given meanwhile, so they do not run as later actions on a screen nobody saw.
inline constexpr int kLongWaitMs = 1000;
using LongWaitHandler = void (*)();
void SetLongWaitHandler(LongWaitHandler handler);
class CUserActionScope
{
public:
    CUserActionScope();
    ~CUserActionScope();
    CUserActionScope(const CUserActionScope&) = delete;
    CUserActionScope& operator=(const CUserActionScope&) = delete;
};

// True when the last round trip of any connection of this process was a commit whose
// answer never came (the message service then tells the user the changes may have
// been saved).
bool IsAnyCommitOutcomeUnknown();
// True when the last failure of any connection of this process was a write conflict
// (IsWriteConflict), and nothing but rollbacks ran since: the message service then
// tells the user that another user was writing and nothing was changed.
bool IsAnyWriteConflict();

// True for a plain SQL identifier ([A-Za-z_][A-Za-z0-9_]*, at most 63 bytes, the
// PostgreSQL limit): the only names ever written into statement text.
bool IsIdentifier(const std::string& name);

// True for a decimal number: optional sign, digits with at most one decimal point
// (at least one digit), optional exponent; white space around it is allowed.
bool IsNumeric(const char* text);
// Creates the folder and its missing parents. Nonzero when the folder exists afterwards.
int EnsureDirectory(const char* path);
} // namespace Tavrel
