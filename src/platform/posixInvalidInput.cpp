// The POSIX converters mark invalid input with U+FFFD themselves.
#if !defined(_WIN32)

#include "platform/invalidInput.h"

namespace hostkit::platform {

std::optional<std::uint64_t> invalidCharacters(std::uint32_t, const std::string&) { return std::nullopt; }

}  // namespace hostkit::platform

#endif  // !_WIN32
