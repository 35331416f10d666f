/*
 * Builds the quoted form byte by byte, so a two-byte UTF-8 character comes out as two \xNN
 * escapes.
 */
#include "quotedText.h"

#include <cstdio>

namespace hostkit {

std::string quotedText(const std::string& text, std::size_t limit) {
    std::string shown = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The limit counts bytes of text, not of the escaped result: at 40, a text of 40 bytes is
        // shown whole and a 41st byte becomes the dots.
        if (i == limit) {
            shown += "...";
            break;
        }
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '"' || byte == '\\') {
            shown += '\\';
            shown += static_cast<char>(byte);
        } else if (byte < 0x20 || byte > 0x7E) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            shown += escaped;
        } else {
            shown += static_cast<char>(byte);
        }
    }
    return shown + "\"";
}

}  // namespace hostkit
