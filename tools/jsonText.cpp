/*
 * Builds a JSON string literal in one pass over the bytes, with ASCII and other bytes taking
 * separate routes. ASCII is escaped or copied byte by byte; from 0x80 up, a check of the whole
 * sequence decides whether it is copied in one go or its first byte alone is replaced.
 */
#include "jsonText.h"

#include <cstddef>
#include <cstdio>

namespace hostkit {

namespace {

// The length of the well-formed UTF-8 sequence at text[at] (shortest form, no
// surrogates, at most U+10FFFF), or 0.
std::size_t validSequence(const std::string& text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned lead = byte(at);
    std::size_t length;
    // These bounds hold for the second byte only. With lead 0xED the upper one drops to 0x9F, so
    // ED A0 80, which would be the surrogate U+D800, is refused and jsonString writes three
    // U+FFFD, one per byte.
    unsigned low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (text.size() - at < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned next = byte(at + i);
        if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) return 0;
    }
    return length;
}

}  // namespace

std::string jsonString(const std::string& text) {
    std::string json = "\"";
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte >= 0x80) {
            const std::size_t length = validSequence(text, at);
            if (length == 0) {
                json += "\xEF\xBF\xBD";  // U+FFFD
                // Only one byte is skipped, so a valid character right after a broken lead byte is
                // still found.
                ++at;
            } else {
                json.append(text, at, length);
                at += length;
            }
            continue;
        }
        ++at;
        switch (byte) {
            case '"': json += "\\\""; break;
            case '\\': json += "\\\\"; break;
            case '\n': json += "\\n"; break;
            case '\r': json += "\\r"; break;
            case '\t': json += "\\t"; break;
            default:
                if (byte < 0x20 || byte == 0x7F) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
                    json += escaped;
                } else {
                    json += static_cast<char>(byte);
                }
        }
    }
    return json + "\"";
}

}  // namespace hostkit
