#pragma once
// Runs a shell command line for the command-line tool's tests: what it printed on
// stdout, its exit code, and what it wrote to the stderr file the command line names.

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace envcat_test
{
struct CliRun
{
    int code;
    std::string out;
    std::string err;
};

// cmd must redirect its stderr into errFile; code is -1 when the command did not exit.
inline CliRun RunCommand(const std::string& cmd, const std::string& errFile)
{
    CliRun r{-1, "", ""};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return r;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0)
        r.out.append(buf.data(), n);
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream e(errFile);
    r.err.assign(std::istreambuf_iterator<char>(e), {});
    return r;
}
} // namespace envcat_test
