#pragma once
// Reading an import file: its size is checked before it is read (a file too large
// to be a catalog is refused without reading it), it must be text, and its encoding
// is found (UTF-8 with or without a byte-order mark, or GB 18030 as Chinese
// spreadsheet programs save CSV).

#include <cstddef>
#include <string>

namespace envcat::interchange
{
// The largest import file, bytes: ample for a catalog of 1 000 000 constructions
// (200 000 five-layer constructions export to about 140 MB of JSON).
inline constexpr std::size_t kMaxImportBytes = 1u << 30;

// Reads the whole file into bytes; throws InputError (with the file) when it
// cannot be opened, is not a regular file or holds more than limit bytes.
std::string ReadImportFile(const std::string& path, std::size_t limit = kMaxImportBytes);

// Refuses bytes that are not text: a NUL byte (binary data). Throws InputError with
// the file and line.
void CheckIsText(const std::string& bytes, const std::string& file);

// The text as UTF-8 without a byte-order mark; encoding says what was read: "UTF-8",
// "UTF-8 (BOM)" or "GB 18030". With allowGb18030 false only UTF-8 is accepted.
// Throws InputError naming the line of the first byte that fits no accepted encoding.
std::string DecodeText(const std::string& bytes, const std::string& file, bool allowGb18030,
                       std::string& encoding);

// The text of a file whose comments run from commentMark to the end of the line (an
// EnergyPlus file's "!"), as UTF-8 without a byte-order mark. A comment is not data:
// bytes in it that are not UTF-8 become U+FFFD. The rest, names and fields, is read as
// UTF-8 when it is UTF-8, else as Windows-1252 or GB 18030 where that reads all of it
// (where both do: GB 18030 when every run of bytes above 0x7F is of even length, as
// Chinese characters are, else Windows-1252); encoding says which ("UTF-8",
// "UTF-8 (BOM)", "Windows-1252", "GB 18030"). Throws InputError naming the line of the
// first byte outside a comment that is not UTF-8 when neither reads the rest (or the
// file starts with a UTF-8 byte-order mark).
std::string DecodeCommentedText(const std::string& bytes, const std::string& file, char commentMark,
                                std::string& encoding);

// The UTF-8 byte-order mark a spreadsheet needs to open a UTF-8 CSV file right.
inline constexpr const char* kUtf8Bom = "\xEF\xBB\xBF";
} // namespace envcat::interchange
