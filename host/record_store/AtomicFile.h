#pragma once
// Writes an output file so that it is either completely the new content or still the
// old file: the bytes go to a new, exclusively created file in the same folder, every
// write, the flush to disk and the close are checked, and only then is it renamed
// over the old name. A name that resolves to something other than a regular file (a
// link to /dev/full, /dev/stdout) is written in place, with the same checks.

#include <string>
#include <string_view>

namespace Nerova
{
// Returns true when the file holds exactly `bytes`. On failure `error` says why
// (with the path) and the old file, if any, is untouched. `mode` applies to a newly
// created file (0600 for files that may hold a secret).
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& error,
                         unsigned mode = 0644);
} // namespace Nerova
