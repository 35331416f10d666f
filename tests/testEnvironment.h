// Environment settings for tests and the programs they start.
#pragma once

#include <string>

namespace hostkit::test {

// Points the temporary directory of this process, and of the processes it starts, at
// directory. Sets "TMPDIR", "TMP" and "TEMP" alike, so whichever the platform reads
// says the same.
void useTemporaryDirectory(const std::string& directory);

}  // namespace hostkit::test
