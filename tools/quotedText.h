// Texts from catalogues and command lines as the tool's messages show them.
#pragma once

#include <cstddef>
#include <string>

namespace hostkit {

// text in double quotes, with '"' and '\' escaped and every byte outside printable ASCII
// written as \xNN, so that no message carries raw bytes of an unknown encoding. Texts
// longer than limit bytes are cut short with "...".
std::string quotedText(const std::string& text, std::size_t limit = 40);

}  // namespace hostkit
