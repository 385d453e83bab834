#pragma once
// The few calls of the operating system the record store and the programs make, over
// UTF-8 names. On POSIX they are the plain calls; on Windows (SystemCallsWindows.cpp)
// every name goes to the wide-character API as UTF-16, files open in binary mode and are
// not inherited, and a rename replaces an existing file as it does on POSIX.

#include <cstdio>
#include <cstring> // before fcntl.h: MinGW's io.h uses memset undeclared
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

#ifdef _WIN32
#include <io.h>
// Flags Windows has no use for: its handles are not inherited unless asked, and no
// open blocks on a FIFO or takes a terminal.
#define O_CLOEXEC 0
#define O_NOCTTY 0
#define O_NONBLOCK 0
#define S_ISSOCK(m) 0
#else
#include <unistd.h>
#endif

namespace Nerova::sys
{
// A file's status (64-bit sizes on Windows too), and the line end of text files the user
// opens in an editor (the settings file).
#ifdef _WIN32
using FileStatus = struct _stat64;
inline constexpr const char* kLineEnd = "\r\n";
#else
using FileStatus = struct stat;
inline constexpr const char* kLineEnd = "\n";
#endif

// A UTF-8 name as a path, and back (on Windows std::filesystem::path holds UTF-16).
std::filesystem::path PathOf(const std::string& utf8);
std::string Utf8Of(const std::filesystem::path& path);

int Open(const std::filesystem::path& path, int flags, unsigned mode = 0);
int Stat(const std::filesystem::path& path, FileStatus& st);
int StatOpen(int fd, FileStatus& st);
int Unlink(const std::filesystem::path& path);
// Renames over an existing file.
int Rename(const std::filesystem::path& from, const std::filesystem::path& to);
int Link(const std::filesystem::path& from, const std::filesystem::path& to);
int SyncOpen(int fd);
// Sends what was written to a closed file to the disk (every error reported).
int SyncFile(const std::filesystem::path& path);
// The permission bits of an open file (Windows keeps no such bits: nothing to do).
int ChangeModeOpen(int fd, unsigned bits);
// Creates a new file from a name ending in XXXXXX exclusively; the name is filled in.
int MakeTemporary(std::string& utf8Template);
void ClearNonBlocking(int fd);
// Drops what a stream holds unwritten (after a write failed and was reported).
void DiscardBufferedOutput(std::FILE* stream);
int ProcessId();

// Ends both directions of a connected socket (libpq's), so a blocked wait on it wakes.
void ShutDownSocket(int socket);

// The program's arguments after its name, as UTF-8 (Windows: from the wide command line).
std::vector<std::string> ProgramArguments(int argc, char** argv);
// Where stdout or stderr is a Windows console, the UTF-8 the program writes to it is
// shown through the console's wide-character output (its byte output would show it in
// the console's code page); pipes and files get the bytes unchanged. Nothing on POSIX.
void UseConsoleText();

// A variable of the environment as UTF-8; empty when unset.
std::string Environment(const char* name);
// The account the process runs as, for the history's rows.
std::string AccountName();
// Where the user's settings and data go (POSIX: the XDG folders; Windows: %APPDATA%),
// and the machine-wide settings (/etc; Windows: %PROGRAMDATA%), without a trailing slash.
std::string UserConfigFolder();
std::string UserDataFolder();
std::string SystemConfigFolder();
} // namespace Nerova::sys
