#pragma once
// Shared pieces of the envcat commands: argument reading and the error that ends a
// command with one line on stderr.

#include "ADODatabase.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace cli
{
// Thrown inside a command for bad input; main prints "envcat: <what>" and exits
// with the code.
class Error : public std::runtime_error
{
public:
    explicit Error(const std::string& what, int code = 2) : std::runtime_error(what), m_code(code)
    {
    }
    int Code() const { return m_code; }

private:
    int m_code;
};

// Reads "--name value" and "--name=value" options and "--flag" switches from the
// arguments after the command word. Unknown options are errors, and so is an empty or
// blank value ("--db ''" from an unset variable must never mean the default).
class Args
{
public:
    // valueOptions take a value, flags do not.
    Args(const std::vector<std::string>& args, const std::vector<std::string>& valueOptions,
         const std::vector<std::string>& flags);

    bool Has(const std::string& name) const;
    std::string Get(const std::string& name, const std::string& def = "") const;
    // A number option: a plain decimal ("-1.5", "2e3"; no blanks, hex, inf or nan)
    // that is finite, else an Error.
    double GetDouble(const std::string& name, double def) const;
    // A surface coefficient and the like: as GetDouble, and greater than zero.
    double GetPositive(const std::string& name, double def) const;
    // Digits with an optional sign, within 32 bits, else an Error.
    int GetInt(const std::string& name, int def) const;
    const std::vector<std::string>& Positional() const { return m_positional; }

private:
    std::vector<std::pair<std::string, std::string>> m_values;
    std::vector<std::string> m_positional;
};

// Takes "--name", "--name VALUE" and "--name=VALUE" out of args, for an option whose
// value may be left out (a following word that is no option is its value): the value,
// `bare` when none is given, nothing when the option is absent. An empty value is an
// Error, as for any option.
std::optional<std::string> TakeOptionalValue(std::vector<std::string>& args,
                                             const std::string& name, const std::string& bare);

// A command: its word, one line of help, the full help text and the function.
struct Command
{
    const char* name;
    const char* summary;
    const char* usage;
    int (*run)(const std::vector<std::string>& args);
};

// How a command opens the catalog.
enum class OpenMode
{
    Create,       // init: a missing SQLite file is created
    Existing,     // the file must exist and hold the six catalog tables
    ExistingFile, // the file must exist; the command looks at the tables itself
};

// Opens the catalog database for a command: --db URI when given (non-empty), else the
// one the settings name. Throws Error (exit 1) when it cannot be opened: "no catalog
// at PATH" for a missing file, and for Existing when the catalog tables are missing.
void OpenCatalog(const std::string& uri, OpenMode mode = OpenMode::Existing);

// The catalog opened as OpenCatalog does, and one read transaction over everything a
// command reads from it: the old or the new catalog, never a mix. Throws Error (exit 1).
class CatalogSnapshot
{
public:
    explicit CatalogSnapshot(const std::string& uri);
    // Throws Error (exit 1) "what: reason" when an operation failed on the catalog
    // since the snapshot began (or since the last check); a read that merely found
    // nothing passes.
    void ThrowIfReadFailed(const std::string& what);
    // Throws Error (exit 1) "what: reason", the reason being the catalog's last error.
    [[noreturn]] void Fail(const std::string& what);

private:
    Tavrel::CADODatabase* m_db;
    std::unique_ptr<Tavrel::CADOReadSnapshot> m_snapshot;
    unsigned long m_failures = 0;
};

// JSON text for output. Names from older catalogs may hold bytes of a legacy code
// page that are not UTF-8: those are replaced by U+FFFD and stderr says so once.
std::string DumpJson(const nlohmann::json& j, int indent);
std::string DumpJson(const nlohmann::ordered_json& j, int indent);

// Standard output for a command that prints as it reads: every write is checked, and
// the first that fails (a full disk, a closed pipe) ends the command with exit 1 at
// once instead of reading on. A read that fails after some output ends it with exit 1
// too: a caller must never take output with a nonzero exit for a whole one (JSON output
// cut short does not parse either).
class OutputFailed : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class Output
{
public:
    static void Write(std::string_view bytes);
    static void Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
    // Throws OutputFailed when a write has failed.
    static void Check();
};

// Writes JSON as nlohmann's dump with an indent of 2 gives it for the whole document,
// one value at a time through Output: containers are opened and closed here, and the
// values inside them dumped one by one, so the document is never held whole. Keys must
// come in the order the whole document would give them.
class JsonStream
{
public:
    void BeginObject() { Open('{'); }
    void BeginArray() { Open('['); }
    // The key of the next member of the open object.
    void Key(const char* key);
    template <class Json> void Value(const Json& value) { Put(DumpJson(value, 2)); }
    void End();

private:
    void Open(char bracket);
    void Put(const std::string& dumped); // a value dumped at depth 0
    void NextItem();                     // the separator and indent before an item
    std::string Indent() const { return std::string(2 * m_open.size(), ' '); }

    struct Container
    {
        char close;
        bool any;
    };
    std::vector<Container> m_open;
    bool m_afterKey = false;
};

// A result for JSON output: the number, or null when it is undefined (NaN or infinite).
template <class Json = nlohmann::ordered_json> Json NumberOrNull(double v)
{
    return std::isfinite(v) ? Json(v) : Json(nullptr);
}

// What a writing command says when it failed because another user was writing the
// catalog at the same time (the server's own words, "deadlock detected" and its
// process numbers, tell a user nothing).
constexpr const char* kWriteConflictText =
    "another user was writing the same entries; nothing was changed; try again";
// The reason a write on db failed: kWriteConflictText for a write conflict, else
// error on one line.
std::string WriteFailure(Tavrel::CADODatabase* db, const std::string& error);

// Joins a multi-line message (libpq's, say) into one line.
std::string OneLine(const std::string& text);

// A catalog text for the terminal: each control character (below U+0020, and DEL) as
// a visible \xHH, so a name cannot move the cursor, recolour the screen or start a
// line of its own. Every other byte stays as it is.
std::string Printable(const std::string& text);

// Formats a double for people: fixed with the given decimals, "-" for NaN and ±∞; a value
// too large for fixed notation to stay readable (1e15 and beyond) in the shortest
// exact scientific form.
std::string Fixed(double v, int decimals);

// Today's local date as a sheet prints it, e.g. 2027-01-04.
std::string Today();
// Whether path ends in ".pdf", letter case ignored.
bool EndsWithPdf(const std::string& path);
} // namespace cli

// The commands; each lives in its own cmd_<name>.cpp.
int RunInit(const std::vector<std::string>& args);
int RunInfo(const std::vector<std::string>& args);
int RunEvaluate(const std::vector<std::string>& args);
int RunList(const std::vector<std::string>& args);
int RunSearch(const std::vector<std::string>& args);
int RunDraw(const std::vector<std::string>& args);
int RunExport(const std::vector<std::string>& args);
int RunImport(const std::vector<std::string>& args);
int RunCheck(const std::vector<std::string>& args);
int RunEnvelope(const std::vector<std::string>& args);
int RunSheet(const std::vector<std::string>& args);
int RunUpgrade(const std::vector<std::string>& args);
int RunHistory(const std::vector<std::string>& args);
int RunRestore(const std::vector<std::string>& args);
int RunBackup(const std::vector<std::string>& args);
int RunCopy(const std::vector<std::string>& args);
int RunBoundary(const std::vector<std::string>& args);
int RunLocation(const std::vector<std::string>& args);
int RunLimit(const std::vector<std::string>& args);
int RunProject(const std::vector<std::string>& args);
