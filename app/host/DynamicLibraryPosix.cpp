#include "DynamicLibrary.h"

#include <climits>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace envcat::host
{
void* OpenLibrary(const std::string& path, std::string& why)
{
    // RTLD_LOCAL: the library's own symbols stay its own; it finds the host layer,
    // which this program already links, by its SONAME.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
    {
        const char* reason = dlerror();
        why = reason ? reason : "unknown error";
    }
    return handle;
}

void* OpenLoadedLibrary(const std::string& path)
{
    return dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
}

void* FindSymbol(void* library, const char* name)
{
    dlerror();
    return dlsym(library, name);
}

void CloseLibrary(void* library)
{
    dlclose(library);
}

std::string ProgramFolder()
{
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return std::string();
    std::string path(buf, static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool PathExists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}
} // namespace envcat::host
