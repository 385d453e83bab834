#include "CQVDBGlobalSetting.h"

#include "ADODatabase.h"
#include "NumberText.h"
#include "SystemCalls.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace
{
std::string EnvOr(const char* name, const std::string& def)
{
    const std::string v = Nerova::sys::Environment(name);
    return v.empty() ? def : v;
}

} // namespace

CQVDBGlobalSetting* CQVDBGlobalSetting::GetGlobalSetting()
{
    static CQVDBGlobalSetting instance;
    return &instance;
}

CQVDBGlobalSetting::CQVDBGlobalSetting()
{
    SetIniPath(DefaultIniPath());
}

CQVDBGlobalSetting::~CQVDBGlobalSetting() = default;

std::string CQVDBGlobalSetting::DefaultIniPath()
{
    const std::string explicitPath = EnvOr("ENVCAT_CONFIG", "");
    if (!explicitPath.empty())
        return explicitPath;
    return Nerova::sys::UserConfigFolder() + "/envcat/envcat.ini";
}

std::string CQVDBGlobalSetting::SystemIniPath()
{
    return EnvOr("ENVCAT_SYSTEM_CONFIG", Nerova::sys::SystemConfigFolder() + "/envcat/envcat.ini");
}

std::string CQVDBGlobalSetting::DefaultDataDir()
{
    return Nerova::sys::UserDataFolder() + "/envcat";
}

std::string CQVDBGlobalSetting::DefaultDatabaseUri()
{
    return "sqlite:" + DefaultDataDir() + "/catalog.db";
}

void CQVDBGlobalSetting::SetIniPath(const std::string& path)
{
    m_db.reset();
    m_openFailed = false;
    m_lastError.clear();
    m_loadError.clear();
    m_iniPath = path;
    m_systemIniPath = SystemIniPath();
    // The user's file is named first: it is the one a user can fix.
    const auto load = [this](IniFile& ini, const std::string& file)
    {
        if (!ini.Load(file) && m_loadError.IsEmpty())
            m_loadError = FormatString("cannot read settings file %s (not readable, or larger "
                                       "than %lu KiB)",
                                       file.c_str(), IniFile::kMaxBytes / 1024);
    };
    load(m_ini, m_iniPath);
    load(m_systemIni, m_systemIniPath);
    m_lastError = m_loadError;
}

bool CQVDBGlobalSetting::Lookup(const char* section, const char* key, std::string& value,
                                const std::string** file) const
{
    const std::string* from = nullptr;
    if (m_ini.Get(section, key, value))
        from = &m_iniPath;
    else if (m_systemIni.Get(section, key, value))
        from = &m_systemIniPath;
    if (file)
        *file = from ? from : &m_iniPath;
    return from != nullptr;
}

CString CQVDBGlobalSetting::TableName(const char* key, const char* def) const
{
    const CString name = GetSysIni("Tables", key, def);
    return Tavrel::IsIdentifier(name) ? name : CString();
}

CString CQVDBGlobalSetting::GetBSDaLeiTableName() const
{
    return TableName("BSDaLei", "BSDaLei");
}
CString CQVDBGlobalSetting::GetBSTypeTableName() const
{
    return TableName("BSType", "BSType");
}
CString CQVDBGlobalSetting::GetBSCodeTableName() const
{
    return TableName("BSCode", "BSCode");
}
CString CQVDBGlobalSetting::GetBoundingStructureTableName() const
{
    return TableName("BoundingStructure", "BoundingStructure");
}
CString CQVDBGlobalSetting::GetTimberingTypeTableName() const
{
    return TableName("TimberingType", "TimberingType");
}
CString CQVDBGlobalSetting::GetTimberingTableName() const
{
    return TableName("Timbering", "Timbering");
}

CString CQVDBGlobalSetting::GetDatabaseUri() const
{
    return GetSysIni("Database", "URI", DefaultDatabaseUri().c_str());
}

Tavrel::CADODatabase* CQVDBGlobalSetting::GetLoadParamDatabase()
{
    if (!m_db && !m_openFailed)
    {
        // Only an existing catalog: a read must never leave a new, empty database
        // file behind (a mistyped path in the settings). Creating one is for the
        // programs that set a catalog up (envcat init, the demo host's first start).
        if (!OpenDatabase(GetDatabaseUri(), false))
        {
            // Opening the settings' own database is tried again on the next call.
            m_openFailed = false;
            return nullptr;
        }
    }
    return m_db.get();
}

int CQVDBGlobalSetting::OpenDatabase(const CString& uri)
{
    return OpenDatabase(uri, true);
}

CString CQVDBGlobalSetting::CheckSettings(Tavrel::OpenOptions& options) const
{
    const char* const tableKeys[] = {"BSDaLei",           "BSType",        "BSCode",
                                     "BoundingStructure", "TimberingType", "Timbering"};
    for (const char* key : tableKeys)
    {
        std::string v;
        if (Lookup("Tables", key, v) && !Tavrel::IsIdentifier(v))
            return FormatString("%s is not a plain table name: '%s'",
                                DescribeSetting("Tables", key).c_str(), v.c_str());
    }
    struct Timeout
    {
        const char* key;
        int* ms;
    };
    const Timeout timeouts[] = {{"LockTimeout", &options.lockTimeoutMs},
                                {"StatementTimeout", &options.statementTimeoutMs},
                                {"InteractiveTimeout", &options.interactiveAnswerMs}};
    for (const Timeout& t : timeouts)
    {
        std::string text;
        if (!Lookup("Database", t.key, text))
            continue;
        double seconds = -1.0;
        CString error;
        // Seconds are written out: "1e3" is refused as a slip.
        if (text.find_first_of("eE") != std::string::npos ||
            !GetSysIniNumber("Database", t.key, seconds, error) || seconds < 0 || seconds > 86400)
            return FormatString("%s must be a number of seconds (0 to 86400), not '%s'",
                                DescribeSetting("Database", t.key).c_str(), text.c_str());
        *t.ms = static_cast<int>(std::lround(seconds * 1000.0));
    }
    return CheckNumberSettings();
}

CString CQVDBGlobalSetting::CheckNumberSettings() const
{
    if (!m_loadError.IsEmpty())
        return m_loadError;
    for (const char* key : {"CrXsJd", "CrSjJd", "CrYcJd"})
    {
        int decimals = 0;
        CString error;
        if (!GetSysIniInteger("Display", key, decimals, error))
            return error;
        if (decimals < 0 || decimals > 15)
            return FormatString("%s must be a number of decimals from 0 to 15, not '%s'",
                                DescribeSetting("Display", key).c_str(),
                                GetSysIni("Display", key, "").c_str());
    }
    for (const char* key : {"InsideTemperature", "OutsideTemperature"})
    {
        double c = 0.0;
        CString error;
        if (!GetSysIniNumber("Drawing", key, c, error))
            return error;
        if (!(c > -100.0 && c < 100.0))
            return FormatString("%s must be a temperature above -100 and below 100 °C, not '%s'",
                                DescribeSetting("Drawing", key).c_str(),
                                GetSysIni("Drawing", key, "").c_str());
    }
    // The method's names as the thermal library reads them (ParseThermalMethod); an
    // unknown one would otherwise evaluate every construction by GB 50176 in silence.
    std::string method;
    if (Lookup("Thermal", "ThermalMethod", method))
    {
        std::string upper = method;
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (upper != "GB50176" && upper != "ISO13786")
            return FormatString("%s must be GB50176 or ISO13786, not '%s'",
                                DescribeSetting("Thermal", "ThermalMethod").c_str(),
                                method.c_str());
    }
    return CString();
}

int CQVDBGlobalSetting::OpenDatabase(const CString& uri, bool create)
{
    m_db.reset();
    m_openFailed = true;
    Tavrel::OpenOptions options;
    options.create = create;
    const CString problem = CheckSettings(options);
    if (!problem.IsEmpty())
    {
        m_lastError = problem;
        return 0;
    }
    auto db = std::make_unique<Tavrel::CADODatabase>();
    if (!db->Open(uri, options))
    {
        m_lastError = db->GetLastError();
        return 0;
    }
    m_db = std::move(db);
    m_openFailed = false;
    return 1;
}

void CQVDBGlobalSetting::CloseDatabase()
{
    m_db.reset();
    m_openFailed = false;
}

CString CQVDBGlobalSetting::GetSysIni(const char* section, const char* key, const char* def) const
{
    std::string v;
    if (Lookup(section, key, v))
        return v;
    return def ? def : "";
}

int CQVDBGlobalSetting::GetSysIniInt(const char* section, const char* key, int def) const
{
    int n = def;
    CString ignored;
    return GetSysIniInteger(section, key, n, ignored) ? n : def;
}

CString CQVDBGlobalSetting::DescribeSetting(const char* section, const char* key) const
{
    std::string ignored;
    const std::string* file = nullptr;
    Lookup(section, key, ignored, &file);
    return FormatString("setting [%s] %s in %s", section, key, file->c_str());
}

bool CQVDBGlobalSetting::GetSysIniNumber(const char* section, const char* key, double& value,
                                         CString& error) const
{
    std::string v;
    if (!Lookup(section, key, v))
        return true;
    if (Nerova::ParsePlainDecimal(v, value))
        return true;
    error =
        FormatString("%s is not a number: '%s'", DescribeSetting(section, key).c_str(), v.c_str());
    return false;
}

bool CQVDBGlobalSetting::GetSysIniInteger(const char* section, const char* key, int& value,
                                          CString& error) const
{
    std::string v;
    if (!Lookup(section, key, v))
        return true;
    if (Nerova::ParsePlainInteger(v, value))
        return true;
    error = FormatString("%s is not a whole number: '%s'", DescribeSetting(section, key).c_str(),
                         v.c_str());
    return false;
}

int CQVDBGlobalSetting::WriteSysIni(const char* section, const char* key, const char* value)
{
    std::string why;
    if (!m_ini.Set(section ? section : "", key ? key : "", value ? value : "", why))
    {
        m_lastError = FormatString("cannot write setting [%s] %s: %s", section ? section : "",
                                   key ? key : "", why.c_str());
        return 0;
    }
    std::string error;
    if (!m_ini.Save(m_iniPath, error))
    {
        m_lastError = FormatString("cannot write the settings file: %s", error.c_str());
        return 0;
    }
    return 1;
}
