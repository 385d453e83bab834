#pragma once
// Writes an output file so that it is either completely the new content or still the
// old file: the bytes go to a new, exclusively created file in the same folder, every
// write, the flush to disk and the close are checked, and only then is it renamed
// over the old name. A name that resolves to something other than a regular file (a
// link to /dev/full, /dev/stdout) is written in place, with the same checks.

#include <functional>
#include <string>
#include <string_view>

namespace Nerova
{
// Returns true when the file holds exactly `bytes`. On failure `error` says why
// (with the path) and the old file, if any, is untouched. `mode` applies to a newly
// created file (0600 for files that may hold a secret).
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& error,
                         unsigned mode = 0644);

// The same for content that another writer puts into a file by its name (a database
// copy): `fill` gets the path of the new, empty file beside `path` and returns false
// with `error` set when it failed. The file is then flushed to disk and renamed over
// `path`; on any failure it is removed and the old file stays. `path` must name a
// regular file or nothing.
bool FillFileAtomically(
    const std::string& path,
    const std::function<bool(const std::string& file, std::string& error)>& fill,
    std::string& error, unsigned mode = 0644);
} // namespace Nerova
