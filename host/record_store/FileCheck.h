#pragma once
// Tests on files that the dialogs and the administrator share, and the opening of an
// input file.

#include "CString.h"

#include <cstddef>
#include <string>

namespace Nerova
{
// True when path names an existing regular file; an empty path names none, and a
// folder or a path that cannot be examined counts as no file.
bool FileExists(const CString& path);

// Opens an input file for reading: a descriptor (the caller closes it), or -1 with
// `error` saying why ("cannot open the file: …", "not a regular file (a FIFO)"). Only a
// regular file opens; a FIFO, device, folder or socket is refused at once, without
// waiting for a writer: the open does not block, and what was opened is checked before
// anything is read.
int OpenRegularFile(const std::string& path, std::string& error);

// The whole of a regular input file opened so: true with its bytes, or false with
// `error` (tooLarge set when it holds more than `limit` bytes).
bool ReadRegularFile(const std::string& path, std::size_t limit, std::string& bytes,
                     std::string& error, bool* tooLarge = nullptr);
} // namespace Nerova
