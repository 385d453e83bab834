#include "EnvcatLibrary.h"

#include "DynamicLibrary.h"

#ifndef ENVCAT_INSTALL_LIBDIR
#define ENVCAT_INSTALL_LIBDIR "lib"
#endif

namespace envcat::host
{
std::vector<std::string> EnvcatLibrary::CandidatePaths(const std::string& programDir)
{
    const std::string dir = programDir.empty() ? std::string(".") : programDir;
    return {dir + "/" + Nerova::EntrySymbols::kLibraryName,
            dir + "/../" ENVCAT_INSTALL_LIBDIR "/" + Nerova::EntrySymbols::kLibraryName};
}

std::string EnvcatLibrary::ProgramDir()
{
    return ProgramFolder();
}

namespace
{
template <class Fn> bool Resolve(void* handle, const char* name, Fn& fn, std::string& error)
{
    fn = reinterpret_cast<Fn>(FindSymbol(handle, name));
    if (!fn)
    {
        error = std::string("the library has no entry function ") + name;
        return false;
    }
    return true;
}
} // namespace

bool EnvcatLibrary::Load(const std::string& path, std::string& error)
{
    Unload();
    std::string why;
    void* handle = OpenLibrary(path, why);
    if (!handle)
    {
        error = "cannot load " + path + ": " + why;
        return false;
    }
    m_handle = handle;
    m_path = path;
    namespace S = Nerova::EntrySymbols;
    if (!Resolve(handle, S::kShowBSDlgByBSCId, ShowBSDlgByBSCId, error) ||
        !Resolve(handle, S::kShowBSDlgByBSCIdEx, ShowBSDlgByBSCIdEx, error) ||
        !Resolve(handle, S::kShowBSDlgByNames, ShowBSDlgByNames, error) ||
        !Resolve(handle, S::kShowBSDlg, ShowBSDlg, error) ||
        !Resolve(handle, S::kShowTimberingDlgByNames, ShowTimberingDlgByNames, error) ||
        !Resolve(handle, S::kShowTimberingDlg, ShowTimberingDlg, error) ||
        !Resolve(handle, S::kShowTimberingDlgById, ShowTimberingDlgById, error) ||
        !Resolve(handle, S::kGetLastEntryOutcome, GetLastEntryOutcome, error))
    {
        error = path + ": " + error;
        Unload();
        return false;
    }
    return true;
}

bool EnvcatLibrary::LoadFromProgramDir(std::string& error)
{
    const std::vector<std::string> paths = CandidatePaths(ProgramDir());
    for (const std::string& path : paths)
    {
        if (PathExists(path))
            return Load(path, error);
    }
    error = std::string("cannot find ") + Nerova::EntrySymbols::kLibraryName + " (looked in " +
            paths[0].substr(0, paths[0].rfind('/')) + " and " +
            paths[1].substr(0, paths[1].rfind('/')) + ")";
    return false;
}

void EnvcatLibrary::Unload()
{
    ShowBSDlgByBSCId = nullptr;
    ShowBSDlgByBSCIdEx = nullptr;
    ShowBSDlgByNames = nullptr;
    ShowBSDlg = nullptr;
    ShowTimberingDlgByNames = nullptr;
    ShowTimberingDlg = nullptr;
    ShowTimberingDlgById = nullptr;
    if (m_handle)
        CloseLibrary(m_handle);
    m_handle = nullptr;
    m_path.clear();
}
} // namespace envcat::host
