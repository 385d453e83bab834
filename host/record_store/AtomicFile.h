#pragma once
// Writes an output file so that it is either completely the new content or still the
// old file: the bytes go to a new, exclusively created file in the same folder, every
// write, the flush to disk and the close are checked, and only then is it renamed
// over the old name. A name that resolves to something other than a regular file (a
// link to /dev/full, /dev/stdout) is written in place, with the same checks.
//
// The new file gets the old file's permission bits when it replaces one (less the read
// and write bits `mode` leaves out); a file made anew gets `mode` less the process's
// umask, as open(path, O_CREAT, mode) would give.

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Nerova
{
// Returns true when the file holds exactly `bytes`. On failure `error` says why
// (with the path) and the old file, if any, is untouched. `mode` is 0600 for files that
// may hold a secret.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& error,
                         unsigned mode = 0666);

// Files that belong together (a pair of CSV files): all are written, or none is. Every
// new content is first written to its temporary file; only when all of them are
// complete are they renamed over their names, and a rename that fails puts back the
// old files already replaced. On failure the old files stay as they were and no
// temporary file is left.
bool WriteFilesAtomically(const std::vector<std::pair<std::string, std::string_view>>& files,
                          std::string& error, unsigned mode = 0666);

// Takes the next piece of a file's content; false once a piece could not be written
// (the rest is then not wanted).
using WritePiece = std::function<bool(std::string_view piece)>;
// Makes a file's content while it is written: hands it to `write` piece by piece and
// returns false with `error` set when it cannot make it whole.
using FileContent = std::function<bool(const WritePiece& write, std::string& error)>;

// WriteFileAtomically and WriteFilesAtomically for content that is written as it is
// made (a catalog read part by part), so that it is never held whole. A content that
// fails, or a piece that cannot be written, keeps the old files as above; only a name
// that is written in place (a device) has then received the pieces before the failure.
bool StreamFileAtomically(const std::string& path, const FileContent& content, std::string& error,
                          unsigned mode = 0666);
bool StreamFilesAtomically(const std::vector<std::pair<std::string, FileContent>>& files,
                           std::string& error, unsigned mode = 0666);

// The same for content that another writer puts into a file by its name (a database
// copy): `fill` gets the path of the new, empty file beside `path` and returns false
// with `error` set when it failed. The file is then flushed to disk and renamed over
// `path`; on any failure it is removed and the old file stays. `path` must name a
// regular file or nothing. The new file gets `mode` less the umask.
bool FillFileAtomically(
    const std::string& path,
    const std::function<bool(const std::string& file, std::string& error)>& fill,
    std::string& error, unsigned mode = 0666);
} // namespace Nerova
