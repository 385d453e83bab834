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
};

// Parses the arguments after the program name. On bad input returns false with a
// one-line error.
bool ParseHostOptions(const std::vector<std::string>& args, HostOptions& options,
                      std::string& error);

// Points the settings at the configured file, opens the catalog database (--db or the
// settings' URI; the default database's folder is created first) and loads the starter
// catalog into a catalog without rows. openedUri is the database that was opened.
// False with a one-line error when the database cannot be opened or filled.
bool OpenHostCatalog(const HostOptions& options, std::string& openedUri, std::string& error);
} // namespace envcat::host
