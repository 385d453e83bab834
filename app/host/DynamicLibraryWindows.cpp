#include "DynamicLibrary.h"

#include "SystemCalls.h"

#include <filesystem>
#include <system_error>
#include <windows.h>

namespace envcat::host
{
namespace
{
std::string LastError()
{
    return "Windows error " + std::to_string(::GetLastError());
}
} // namespace

void* OpenLibrary(const std::string& path, std::string& why)
{
    // The DLLs it needs (the host layer's and the dependencies') are looked for in its
    // own folder first, then where Windows looks for the program's.
    HMODULE module =
        ::LoadLibraryExW(Nerova::sys::PathOf(path).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module)
        why = LastError();
    return reinterpret_cast<void*>(module);
}

void* OpenLoadedLibrary(const std::string& path)
{
    HMODULE module = nullptr;
    ::GetModuleHandleExW(0, Nerova::sys::PathOf(path).c_str(), &module);
    return reinterpret_cast<void*>(module);
}

void* FindSymbol(void* library, const char* name)
{
    return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(library), name));
}

void CloseLibrary(void* library)
{
    ::FreeLibrary(static_cast<HMODULE>(library));
}

std::string ProgramFolder()
{
    std::wstring buffer(32768, L'\0');
    const DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0 || n >= buffer.size())
        return std::string();
    buffer.resize(n);
    std::string path = Nerova::sys::Utf8Of(std::filesystem::path(buffer));
    for (char& c : path)
        if (c == '\\')
            c = '/';
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool PathExists(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::exists(Nerova::sys::PathOf(path), ec);
}
} // namespace envcat::host
