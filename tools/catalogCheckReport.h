// How "hostkit check" shows the result of one file: one line per problem, naming the
// file, where and what, then a summary line.
#pragma once

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "catalogCheck.h"

namespace hostkit {

// Writes the lines for a file that could be read.
void writeCatalogCheck(std::ostream& out, const std::string& path, const CatalogCheck& check);

// Writes one JSON document for all the files checked, in the order given:
//   {"files": [{"file", "readError" (null when read), "byteOrder" ("little-endian",
//   "big-endian" or null when the library does not accept the file), "revision",
//   "strings", "hashSize" (null likewise), "problems": [{"kind", "offset", "where",
//   "message"}]}], "clean"}
void writeCatalogChecksJson(std::ostream& out, const std::vector<std::pair<std::string, CatalogCheck>>& checks);

}  // namespace hostkit
