#pragma once
// Shared pieces of the envcat commands: argument reading and the error that ends a
// command with one line on stderr.

#include <stdexcept>
#include <string>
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
// arguments after the command word. Unknown options are errors.
class Args
{
public:
    // valueOptions take a value, flags do not.
    Args(const std::vector<std::string>& args, const std::vector<std::string>& valueOptions,
         const std::vector<std::string>& flags);

    bool Has(const std::string& name) const;
    std::string Get(const std::string& name, const std::string& def = "") const;
    // A number option; a text that is not entirely a finite number is an Error.
    double GetDouble(const std::string& name, double def) const;
    int GetInt(const std::string& name, int def) const;
    const std::vector<std::string>& Positional() const { return m_positional; }

private:
    std::vector<std::pair<std::string, std::string>> m_values;
    std::vector<std::string> m_positional;
};

// A command: its word, one line of help, the full help text and the function.
struct Command
{
    const char* name;
    const char* summary;
    const char* usage;
    int (*run)(const std::vector<std::string>& args);
};

// Opens the catalog database for a command: --db URI when given, else the one the
// settings name. Throws Error when it cannot be opened.
void OpenCatalog(const std::string& uri);

// Joins a multi-line message (libpq's, say) into one line.
std::string OneLine(const std::string& text);

// Formats a double for people: fixed with the given decimals, "-" for NaN.
std::string Fixed(double v, int decimals);
} // namespace cli

// The commands; each lives in its own cmd_<name>.cpp.
int RunInit(const std::vector<std::string>& args);
int RunInfo(const std::vector<std::string>& args);
int RunEvaluate(const std::vector<std::string>& args);
int RunList(const std::vector<std::string>& args);
int RunSearch(const std::vector<std::string>& args);
