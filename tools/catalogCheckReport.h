// How "hostkit check" shows the result of one file: one line per problem, naming the
// file, where and what, then a summary line.
#pragma once

#include <ostream>
#include <string>

#include "catalogCheck.h"

namespace hostkit {

// Writes the lines for a file that could be read.
void writeCatalogCheck(std::ostream& out, const std::string& path, const CatalogCheck& check);

}  // namespace hostkit
