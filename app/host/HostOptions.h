#pragma once
// The command line of envcat-host and opening the catalog database it names.

#include "CString.h"

#include <string>
#include <vector>

namespace envcat::host
{
struct HostOptions
{
    std::string dbUri;      // --db URI; empty: the settings' database
    std::string configFile; // --config FILE; empty: the default settings file
    std::string screenshot; // --screenshot FILE: write a PNG and exit
    std::string open;       // --open constructions|materials: a browser shown at start
    bool help = false;      // --help, -h: print the usage and exit 0
};

// The usage text of --help.
extern const char* const kHostUsage;

// Parses the arguments after the program name. On bad input (an unknown option, a
// missing or empty value, a --db that is no database URI, a --config in a folder that
// does not exist) returns false with a one-line error: a usage error, exit code 2.
bool ParseHostOptions(const std::vector<std::string>& args, HostOptions& options,
                      std::string& error);

// Points the settings at the configured file and opens the catalog database (--db or
// the settings' URI). Only the default catalog is created, with its folder and the
// starter catalog, when it does not exist yet; any other database must exist and hold
// the catalog tables, so a mistyped path is refused instead of becoming a new catalog.
// openedUri is the database that was opened; on failure the one that could not be,
// its password hidden. False with a one-line error without control characters (exit
// code 1) when the database cannot be opened or filled.
bool OpenHostCatalog(const HostOptions& options, std::string& openedUri, std::string& error);
} // namespace envcat::host
