#include "CQVEnviroment.h"

#include "CQVDBGlobalSetting.h"

CString CQVDataDir::GetWallBmpDir() const
{
    const std::string def = CQVDBGlobalSetting::DefaultDataDir() + "/WallBmp";
    CString dir =
        CQVDBGlobalSetting::GetGlobalSetting()->GetSysIni("Paths", "WallBmpDir", def.c_str());
    if (dir.IsEmpty())
        dir = def;
    if (dir.back() != '/')
        dir += '/';
    return dir;
}

CQVEnviroment* CQVEnviroment::GetEnviroment()
{
    static CQVEnviroment instance;
    return &instance;
}
