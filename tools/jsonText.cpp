/*
 * Walks the text once. ASCII bytes go through a switch of escapes, while a byte from 0x80 up is
 * first measured by validSequence, whose answer decides between copying a whole sequence and
 * replacing one byte.
 */
#include "jsonText.h"

#include <cstddef>
#include <cstdio>

#include "platform/utfPrimitives.h"

namespace hostkit {

namespace {

// The length of the well-formed UTF-8 sequence at text[at] (shortest form, no
// surrogates, at most U+10FFFF), or 0.
std::size_t validSequence(const std::string& text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const platform::Utf8Lead lead = platform::utf8Lead(byte(at));
    // Checked before any later byte is read, so a sequence cut short by the end of text answers 0.
    if (lead.length == 0 || text.size() - at < lead.length) return 0;
    for (std::size_t i = 1; i < lead.length; ++i) {
        const unsigned next = byte(at + i);
        // The second byte's range depends on the lead: E0 80 80 fails here, being an overlong
        // form.
        if (next < (i == 1 ? lead.secondLow : 0x80) || next > (i == 1 ? lead.secondHigh : 0xBF)) return 0;
    }
    return lead.length;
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
                // Only one byte is skipped, so what follows is examined afresh: E2 82 41 gives two
                // U+FFFD and then "A".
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
