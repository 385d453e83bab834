#include "EnvcatLibrary.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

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
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return std::string();
    std::string path(buf, static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

namespace
{
template <class Fn> bool Resolve(void* handle, const char* name, Fn& fn, std::string& error)
{
    dlerror();
    fn = reinterpret_cast<Fn>(dlsym(handle, name));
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
    // RTLD_LOCAL: the library's own symbols stay its own; it finds the host layer,
    // which this program already links, by its SONAME.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
    {
        const char* why = dlerror();
        error = "cannot load " + path + ": " + (why ? why : "unknown error");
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
        struct stat st;
        if (stat(path.c_str(), &st) == 0)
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
        dlclose(m_handle);
    m_handle = nullptr;
    m_path.clear();
}
} // namespace envcat::host
