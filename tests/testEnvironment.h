// Environment settings for tests and the programs they start.
#pragma once

#include <string>

namespace hostkit::test {

// Points the temporary directory of this process, and of the processes it starts, at
// directory. Sets "TMPDIR", "TMP" and "TEMP" alike, so whichever the platform reads
// says the same.
void useTemporaryDirectory(const std::string& directory);

// What a test passes as the temporary directory of a child that keeps the one it
// inherited: a name that narrow text cannot carry (a folder in another script on
// Windows) reaches the child through its environment instead.
constexpr char kInheritedTemporaryDirectory[] = "-";

// useTemporaryDirectory for a child's argument, which may be kInheritedTemporaryDirectory.
void useTemporaryDirectoryArgument(const std::string& argument);

}  // namespace hostkit::test
