#pragma once
// A small INI file: "[section]" headers and "key=value" lines. Writing a key keeps
// every other line of the file (comments, order) as it was.

#include <string>
#include <vector>

class IniFile
{
public:
    // Reads the file; a missing file is an empty INI. Returns false only when the
    // file exists but cannot be read.
    bool Load(const std::string& path);
    // Writes the file, creating its folder. Returns false on failure.
    bool Save(const std::string& path) const;

    bool Get(const std::string& section, const std::string& key, std::string& value) const;
    void Set(const std::string& section, const std::string& key, const std::string& value);

private:
    std::vector<std::string> m_lines;
};
