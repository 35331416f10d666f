// Text as a JSON string literal.
#pragma once

#include <string>

namespace hostkit {

// text in double quotes with JSON's escapes: '"', '\' and every control character
// escaped, valid UTF-8 kept as it is, and each byte that is not part of valid UTF-8
// written as U+FFFD, so that the result is always valid JSON in UTF-8.
std::string jsonString(const std::string& text);

}  // namespace hostkit
