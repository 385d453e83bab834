#pragma once
// Loading a shared library at run time and this program's own folder: dlopen and
// /proc/self/exe on POSIX (DynamicLibraryPosix.cpp), LoadLibraryW and
// GetModuleFileNameW on Windows (DynamicLibraryWindows.cpp). Names are UTF-8.

#include <string>

namespace envcat::host
{
// The library at `path`, its own symbols kept to itself; null with the reason in `why`.
void* OpenLibrary(const std::string& path, std::string& why);
// Another reference to a library this process has already loaded; null when it has not.
void* OpenLoadedLibrary(const std::string& path);
void* FindSymbol(void* library, const char* name);
void CloseLibrary(void* library);
// The folder this program's file is in, empty when unknown.
std::string ProgramFolder();
// Whether a file of that name exists.
bool PathExists(const std::string& path);
} // namespace envcat::host
