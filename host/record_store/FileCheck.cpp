#include "FileCheck.h"

#include <filesystem>
#include <system_error>

bool Nerova::FileExists(const CString& path)
{
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(std::string(path), ec);
}
