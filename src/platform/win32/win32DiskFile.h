// What the Windows backends open for reading is kept only when it is a file on a disk: a
// device name such as "NUL" or "CON", or a pipe, opens too, and would be read as a file.
#pragma once

#include <cstdio>

namespace hostkit::platform {

// file itself when it is a file on a disk; otherwise it is closed and the answer is null
// (also when file is null).
std::FILE* keptIfOnDisk(std::FILE* file);

}  // namespace hostkit::platform
