#include "CQVDBGlobalSetting.h"

#include "ADODatabase.h"

#include <cstdlib>

namespace
{
std::string EnvOr(const char* name, const std::string& def)
{
    const char* v = std::getenv(name);
    return (v && *v) ? std::string(v) : def;
}

std::string Home()
{
    return EnvOr("HOME", "/tmp");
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
    return EnvOr("XDG_CONFIG_HOME", Home() + "/.config") + "/envcat/envcat.ini";
}

std::string CQVDBGlobalSetting::DefaultDataDir()
{
    return EnvOr("XDG_DATA_HOME", Home() + "/.local/share") + "/envcat";
}

std::string CQVDBGlobalSetting::DefaultDatabaseUri()
{
    return "sqlite:" + DefaultDataDir() + "/catalog.db";
}

void CQVDBGlobalSetting::SetIniPath(const std::string& path)
{
    m_db.reset();
    m_iniPath = path;
    if (!m_ini.Load(path))
        m_lastError = FormatString("cannot read settings file %s", path.c_str());
}

CString CQVDBGlobalSetting::TableName(const char* key, const char* def) const
{
    const CString name = GetSysIni("Tables", key, def);
    return Tavrel::IsIdentifier(name) ? name : CString(def);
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
    if (!m_db)
    {
        if (!OpenDatabase(GetDatabaseUri()))
            return nullptr;
    }
    return m_db.get();
}

int CQVDBGlobalSetting::OpenDatabase(const CString& uri)
{
    m_db.reset();
    auto db = std::make_unique<Tavrel::CADODatabase>();
    if (!db->Open(uri))
    {
        m_lastError = db->GetLastError();
        return 0;
    }
    m_db = std::move(db);
    return 1;
}

void CQVDBGlobalSetting::CloseDatabase()
{
    m_db.reset();
}

CString CQVDBGlobalSetting::GetSysIni(const char* section, const char* key, const char* def) const
{
    std::string v;
    if (m_ini.Get(section, key, v))
        return v;
    return def ? def : "";
}

int CQVDBGlobalSetting::GetSysIniInt(const char* section, const char* key, int def) const
{
    std::string v;
    if (!m_ini.Get(section, key, v) || v.empty())
        return def;
    char* end = nullptr;
    const long n = std::strtol(v.c_str(), &end, 10);
    return (end && *end == '\0') ? static_cast<int>(n) : def;
}

int CQVDBGlobalSetting::WriteSysIni(const char* section, const char* key, const char* value)
{
    m_ini.Set(section, key, value ? value : "");
    if (!m_ini.Save(m_iniPath))
    {
        m_lastError = FormatString("cannot write settings file %s", m_iniPath.c_str());
        return 0;
    }
    return 1;
}
