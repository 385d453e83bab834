#include "IniFile.h"

#include "AtomicFile.h"
#include "FileCheck.h"
#include "SystemCalls.h"

#include <filesystem>
#include <sstream>

namespace
{
std::string Strip(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return {};
    const auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// Section name when the line is a header, else empty with false.
bool SectionOf(const std::string& line, std::string& name)
{
    const std::string t = Strip(line);
    if (t.size() < 2 || t.front() != '[' || t.back() != ']')
        return false;
    name = Strip(t.substr(1, t.size() - 2));
    return true;
}

bool KeyOf(const std::string& line, std::string& key, std::string& value)
{
    const std::string t = Strip(line);
    if (t.empty() || t[0] == ';' || t[0] == '#')
        return false;
    const auto eq = t.find('=');
    if (eq == std::string::npos)
        return false;
    key = Strip(t.substr(0, eq));
    value = Strip(t.substr(eq + 1));
    return true;
}
} // namespace

bool IniFile::Load(const std::string& path)
{
    m_lines.clear();
    std::error_code ec;
    if (!std::filesystem::exists(Nerova::sys::PathOf(path), ec))
        return true;
    // A settings file is a few lines; anything near the limit is the wrong file, and
    // a FIFO or device is none at all.
    std::string bytes, why;
    if (!Nerova::ReadRegularFile(path, kMaxBytes, bytes, why))
        return false;
    std::istringstream in(bytes);
    std::string line;
    while (std::getline(in, line))
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        m_lines.push_back(line);
    }
    return true;
}

bool IniFile::Save(const std::string& path, std::string& error) const
{
    std::error_code ec;
    const auto parent = Nerova::sys::PathOf(path).parent_path();
    if (!parent.empty())
        std::filesystem::create_directories(parent, ec);
    std::string text;
    for (const auto& l : m_lines)
        text += l + Nerova::sys::kLineEnd;
    // Owner-only from the start: the file may hold a database password. Replaced in
    // one step, so a crash or a full disk never leaves half a settings file.
    return Nerova::WriteFileAtomically(path, text, error, 0600);
}

bool IniFile::Get(const std::string& section, const std::string& key, std::string& value) const
{
    std::string current, k, v;
    for (const auto& line : m_lines)
    {
        if (SectionOf(line, current))
            continue;
        if (current == section && KeyOf(line, k, v) && k == key)
        {
            value = v;
            return true;
        }
    }
    return false;
}

bool IniFile::Set(const std::string& section, const std::string& key, const std::string& value,
                  std::string& why)
{
    const auto breaksLine = [](const std::string& s)
    { return s.find_first_of(std::string("\r\n\0", 3)) != std::string::npos; };
    if (breaksLine(section) || breaksLine(key) || breaksLine(value))
        why = "a line break in a section, key or value";
    else if (section.find(']') != std::string::npos || Strip(section) != section)
        why = "a section name with ']' or surrounding blanks";
    else if (key.empty() || Strip(key) != key || key.find('=') != std::string::npos ||
             key[0] == '[' || key[0] == ';' || key[0] == '#')
        why = "a key that is empty, has '=' or blanks around it, or starts with '[', ';' or '#'";
    else if (!value.empty() && Strip(value)[0] == '[')
        why = "a value starting with '['";
    if (!why.empty())
        return false;
    std::string current, k, v;
    bool inSection = false;
    size_t sectionEnd = std::string::npos; // index after the last line of the section
    for (size_t i = 0; i < m_lines.size(); ++i)
    {
        if (SectionOf(m_lines[i], current))
        {
            inSection = current == section;
            if (inSection)
                sectionEnd = i + 1;
            continue;
        }
        if (!inSection)
            continue;
        if (KeyOf(m_lines[i], k, v) && k == key)
        {
            m_lines[i] = key + "=" + value;
            return true;
        }
        if (!Strip(m_lines[i]).empty())
            sectionEnd = i + 1;
    }
    if (sectionEnd == std::string::npos)
    {
        if (!m_lines.empty() && !Strip(m_lines.back()).empty())
            m_lines.emplace_back();
        m_lines.push_back("[" + section + "]");
        m_lines.push_back(key + "=" + value);
        return true;
    }
    m_lines.insert(m_lines.begin() + static_cast<long>(sectionEnd), key + "=" + value);
    return true;
}
