#pragma once
// libenvcat.so loaded at run time: dlopen by path, the seven entry functions by
// dlsym. The host calls nothing of the library but these.

#include "EntrySymbols.h"

#include <string>
#include <vector>

namespace envcat::host
{
class EnvcatLibrary
{
public:
    EnvcatLibrary() = default;
    ~EnvcatLibrary() { Unload(); }
    EnvcatLibrary(const EnvcatLibrary&) = delete;
    EnvcatLibrary& operator=(const EnvcatLibrary&) = delete;

    // Where the host looks for the library, in order: its own folder, then the lib
    // folder beside it (an installed bin/envcat-host finds lib/libenvcat.so.*).
    static std::vector<std::string> CandidatePaths(const std::string& programDir);
    // The folder of the running program (/proc/self/exe), empty when unknown.
    static std::string ProgramDir();

    // Loads the library at path and looks up the seven functions and the outcome query. False with
    // a one-line error naming the library or the missing symbol; nothing stays loaded.
    bool Load(const std::string& path, std::string& error);
    // Load from the first candidate path that exists.
    bool LoadFromProgramDir(std::string& error);
    void Unload();
    bool IsLoaded() const { return m_handle != nullptr; }
    const std::string& Path() const { return m_path; }

    Nerova::EntrySymbols::ShowBSDlgByBSCIdFn ShowBSDlgByBSCId = nullptr;
    Nerova::EntrySymbols::ShowBSDlgByBSCIdExFn ShowBSDlgByBSCIdEx = nullptr;
    Nerova::EntrySymbols::ShowBSDlgByNamesFn ShowBSDlgByNames = nullptr;
    Nerova::EntrySymbols::ShowBSDlgFn ShowBSDlg = nullptr;
    Nerova::EntrySymbols::ShowTimberingDlgByNamesFn ShowTimberingDlgByNames = nullptr;
    Nerova::EntrySymbols::ShowTimberingDlgFn ShowTimberingDlg = nullptr;
    Nerova::EntrySymbols::ShowTimberingDlgByIdFn ShowTimberingDlgById = nullptr;
    Nerova::EntrySymbols::GetLastEntryOutcomeFn GetLastEntryOutcome = nullptr;

private:
    void* m_handle = nullptr;
    std::string m_path;
};
} // namespace envcat::host
