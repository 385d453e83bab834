#pragma once
// The host's settings: the user's INI file (database URI, table names, picture folder,
// display precisions, thermal method, the search section "BSStruct", window
// placements) over a system-wide one an office may push to every machine, and the
// catalog database opened from them.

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
    // The system-wide INI file: $ENVCAT_SYSTEM_CONFIG, else /etc/envcat/envcat.ini.
    // Every key is read from the user's file when it has it, else from this one; it
    // is never written.
    static std::string SystemIniPath();
    // sqlite:$XDG_DATA_HOME/envcat/catalog.db (XDG_DATA_HOME defaulting to ~/.local/share).
    static std::string DefaultDatabaseUri();
    static std::string DefaultDataDir();

    // Points the settings at another user's INI file, reads the system-wide file
    // again and forgets the open database.
    void SetIniPath(const std::string& path);
    const std::string& GetIniPath() const { return m_iniPath; }
    const std::string& GetSystemIniPath() const { return m_systemIniPath; }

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
    // told (a number of decimals, a drawing), and so is the thermal method ([Thermal]
    // ThermalMethod: GB50176 or ISO13786, letter case ignored): empty when they are
    // usable, else the message naming the first key that is not; a settings file that
    // exists but cannot be read comes first. The catalog database does not open with
    // such a setting, and the CLI checks it before every command.
    CString CheckNumberSettings() const;
    // "setting [section] key in <file>", the start of every message about a setting;
    // the file is the one the key's value comes from (the user's when neither has it).
    CString DescribeSetting(const char* section, const char* key) const;
    // Writes one key to the user's INI file at once (mode 0600: it may hold a password).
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
    // The key's value from the user's file, else from the system-wide one; false when
    // neither has the key. file, when given, is set to the path of the file it came from.
    bool Lookup(const char* section, const char* key, std::string& value,
                const std::string** file = nullptr) const;

    std::string m_iniPath, m_systemIniPath;
    IniFile m_ini, m_systemIni;
    CString m_loadError; // a settings file that exists but could not be read
    std::unique_ptr<Tavrel::CADODatabase> m_db;
    CString m_lastError;
    bool m_openFailed = false; // the last OpenDatabase failed: no database is current
};
