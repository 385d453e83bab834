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
struct OpenOptions;
} // namespace Tavrel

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
    // ([A-Za-z_][A-Za-z0-9_]*) gives an empty name, on which every statement fails,
    // and the catalog database does not open (GetLastError() names the key): table
    // names are written into statement text, and a silent switch to the default table
    // would show another catalog.
    CString GetBSDaLeiTableName() const;
    CString GetBSTypeTableName() const;
    CString GetBSCodeTableName() const;
    CString GetBoundingStructureTableName() const;
    CString GetTimberingTypeTableName() const;
    CString GetTimberingTableName() const;

    // The catalog database: the default database of every record and the one the
    // catalogs are read from. Opened on first use from GetDatabaseUri() (a missing
    // SQLite file is not created); null when it cannot be opened (GetLastError() says
    // why).
    Tavrel::CADODatabase* GetLoadParamDatabase();
    CString GetDatabaseUri() const;
    // Opens another catalog database in place of the current one (the URI is not
    // written to the INI). Nonzero on success; on failure no database is current, and
    // GetLoadParamDatabase() stays null (it does not fall back to the settings' URI)
    // until CloseDatabase() or SetIniPath(). With create false a missing SQLite file
    // is an error instead of a new, empty database. The PostgreSQL lock and
    // statement timeouts come from [Database] LockTimeout and StatementTimeout
    // (seconds; 5 and 60 by default, 0 for no limit), the wait for an answer while a
    // dialog's user waits from [Database] InteractiveTimeout (8 by default, 0: as
    // long as batch work).
    int OpenDatabase(const CString& uri);
    int OpenDatabase(const CString& uri, bool create);
    void CloseDatabase();
    CString GetLastError() const { return m_lastError; }

    CString GetSysIni(const char* section, const char* key, const char* def) const;
    // An integer setting; def when the key is missing, and also when its value is not
    // a whole number (Nerova::ParsePlainInteger): see GetSysIniInteger for a reader that
    // tells.
    int GetSysIniInt(const char* section, const char* key, int def) const;
    // A number setting, read with the one reader of numbers (NumberText.h): true with
    // `value` unchanged when the key is missing, true with the number when it is one,
    // else (an empty value too) false with `error` naming the key and the file
    // ("setting [Moisture] InsideTemperature in /home/u/.config/envcat/envcat.ini is not
    // a number: '0x14'"). The caller checks the range.
    bool GetSysIniNumber(const char* section, const char* key, double& value, CString& error) const;
    bool GetSysIniInteger(const char* section, const char* key, int& value, CString& error) const;
    // The display precisions ([Display] CrXsJd, CrSjJd, CrYcJd: whole numbers 0 to 15)
    // and the drawings' design temperatures ([Drawing] InsideTemperature,
    // OutsideTemperature: above -100 and below 100 °C) are read where no error can be
    // told (a number of decimals, a drawing): empty when they are usable, else the
    // message naming the first key that is not. The catalog database does not open with
    // such a setting, and the CLI checks it before every command.
    CString CheckNumberSettings() const;
    // "setting [section] key in <file>", the start of every message about a setting.
    CString DescribeSetting(const char* section, const char* key) const;
    // Writes one key to the INI file at once (mode 0600: it may hold a password).
    // Nonzero on success; a section, key or value that would make or break a line
    // (CR, LF, a key or value starting with '[') is refused and nothing is written.
    int WriteSysIni(const char* section, const char* key, const char* value);

    ~CQVDBGlobalSetting();

private:
    CQVDBGlobalSetting();
    CString TableName(const char* key, const char* def) const;
    // Empty when the configured table names, timeouts and CheckNumberSettings() are
    // usable, else why not.
    CString CheckSettings(Tavrel::OpenOptions& options) const;

    std::string m_iniPath;
    IniFile m_ini;
    std::unique_ptr<Tavrel::CADODatabase> m_db;
    CString m_lastError;
    bool m_openFailed = false; // the last OpenDatabase failed: no database is current
};
