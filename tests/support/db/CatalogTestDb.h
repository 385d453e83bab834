#pragma once
// Test databases for the suites that run on both engines. ENVCAT_TEST_ENGINE picks
// the engine ("sqlite", the default, or "postgresql"); for PostgreSQL,
// ENVCAT_TEST_PG holds the server URI and every test gets a schema of its own, so
// parallel test processes never see each other's rows.

#include "ADODatabase.h"
#include "CString.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace envcat_test
{
// "sqlite" or "postgresql".
std::string EngineName();
bool IsPostgres();

// A temporary folder removed with the object.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// A fresh, empty database on the test engine, with its own settings file: the
// settings singleton is pointed at a temporary INI and the database is opened as
// the catalog database. The catalog schema is created unless told otherwise.
class CatalogDbTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The catalog database (the settings' GetLoadParamDatabase()).
    Tavrel::CADODatabase* Db();
    // URI of the test database (also usable for a second connection).
    const std::string& Uri() const { return m_uri; }
    const TempDir& Temp() const { return *m_temp; }

    // Set in the constructor of a derived fixture to skip the catalog schema.
    bool m_createSchema = true;

    // Engine-specific identifier column for tables a test makes itself.
    std::string IdColumnDdl() const;

private:
    std::unique_ptr<TempDir> m_temp;
    std::string m_uri;
    std::string m_schema; // PostgreSQL only
};
// While it lives, the test's SQLite catalog file is one this process may only read
// (its write permission taken away; for root, which writes any file, the file is
// made immutable) and the settings' catalog is that file opened again. Active() is
// false where neither can be done, or on PostgreSQL.
class ReadOnlyCatalog
{
public:
    explicit ReadOnlyCatalog(const std::string& uri);
    ~ReadOnlyCatalog();
    ReadOnlyCatalog(const ReadOnlyCatalog&) = delete;
    ReadOnlyCatalog& operator=(const ReadOnlyCatalog&) = delete;
    bool Active() const { return m_active; }

private:
    std::string m_uri, m_path;
    bool m_active = false;
};

// Ends db's PostgreSQL session from the connection admin, as an administrator
// (pg_terminate_backend) or a server shutting down would, and waits until the server
// has let it go. Empty on success, else why not.
std::string EndServerSession(Tavrel::CADODatabase& db, Tavrel::CADODatabase& admin);
} // namespace envcat_test
