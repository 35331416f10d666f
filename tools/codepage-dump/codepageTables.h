// The table writer of codepage-dump: measures the Windows converters for every code page
// they know and writes the compact tables the POSIX backend converts with.
#pragma once

#include <string>

namespace hostkit {

// Writes one source file per single- or double-byte code page the converters know, and
// the list of them, into directory (which exists). Answers the process's exit status: 0,
// or 1 after a message on standard error when a file cannot be written or a converter
// answers outside the model the tables can hold.
int writeCodePageTables(const std::string& directory);

}  // namespace hostkit
