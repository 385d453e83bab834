#pragma once
// The host's settings: one INI file (database URI, table names, picture folder,
// display precisions, thermal method, the search section "BSStruct", window
// placements) and the catalog database opened from it.

#include "CString.h"
#include "IniFile.h"

#include <memory>
#include <string>

namespace Tavrel
{
class CADODatabase;
}

class CQVDBGlobalSetting
{
public:
    static CQVDBGlobalSetting* GetGlobalSetting();

    // INI location: $ENVCAT_CONFIG, else $XDG_CONFIG_HOME/envcat/envcat.ini
    // (XDG_CONFIG_HOME defaulting to ~/.config).
    static std::string DefaultIniPath();
    // sqlite:$XDG_DATA_HOME/envcat/catalog.db (XDG_DATA_HOME defaulting to ~/.local/share).
    static std::string DefaultDatabaseUri();
    static std::string DefaultDataDir();

    // Points the settings at another INI file and forgets the open database.
    void SetIniPath(const std::string& path);
    const std::string& GetIniPath() const { return m_iniPath; }

    // Table names. A configured name that is not a plain identifier
    // ([A-Za-z_][A-Za-z0-9_]*) is ignored in favour of the default, because table
    // names are written into statement text.
    CString GetBSDaLeiTableName() const;
    CString GetBSTypeTableName() const;
    CString GetBSCodeTableName() const;
    CString GetBoundingStructureTableName() const;
    CString GetTimberingTypeTableName() const;
    CString GetTimberingTableName() const;

    // The catalog database: the default database of every record and the one the
    // catalogs are read from. Opened on first use from GetDatabaseUri(); null when
    // it cannot be opened (GetLastError() says why).
    Tavrel::CADODatabase* GetLoadParamDatabase();
    CString GetDatabaseUri() const;
    // Opens another catalog database in place of the current one (the URI is not
    // written to the INI). Nonzero on success; on failure no database is current.
    int OpenDatabase(const CString& uri);
    void CloseDatabase();
    CString GetLastError() const { return m_lastError; }

    CString GetSysIni(const char* section, const char* key, const char* def) const;
    int GetSysIniInt(const char* section, const char* key, int def) const;
    // Writes one key to the INI file at once. Nonzero on success.
    int WriteSysIni(const char* section, const char* key, const char* value);

    ~CQVDBGlobalSetting();

private:
    CQVDBGlobalSetting();
    CString TableName(const char* key, const char* def) const;

    std::string m_iniPath;
    IniFile m_ini;
    std::unique_ptr<Tavrel::CADODatabase> m_db;
    CString m_lastError;
};
