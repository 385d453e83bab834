#pragma once
// A small INI file: "[section]" headers and "key=value" lines. Writing a key keeps
// every other line of the file (comments, order) as it was.

#include <string>
#include <vector>

class IniFile
{
public:
    // The largest settings file read.
    static constexpr unsigned long kMaxBytes = 1024 * 1024;

    // Reads the file; a missing file is an empty INI. Returns false only when the
    // file exists but cannot be read or is larger than kMaxBytes.
    bool Load(const std::string& path);
    // Writes the file, creating its folder, readable by its owner only (mode 0600:
    // a database URI may hold a password): whole or not at all, the old file kept
    // on failure. Returns false with the reason on failure.
    bool Save(const std::string& path, std::string& error) const;

    bool Get(const std::string& section, const std::string& key, std::string& value) const;
    // False, with the reason, for a section, key or value that would not read back as
    // itself or would start a line of its own: CR, LF or NUL anywhere, an empty key,
    // a key with '=', a key or value starting with '[' (or a key with ';' or '#').
    bool Set(const std::string& section, const std::string& key, const std::string& value,
             std::string& why);

private:
    std::vector<std::string> m_lines;
};
