// The process-wide translator: message keys to wide text for display.
#pragma once

#include <string>

namespace hostkit {

// The translation of a NUL-terminated key (or null), after its context prefix.
std::wstring translate(const char* key);

}  // namespace hostkit
