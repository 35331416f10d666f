// Invalid input as the Windows converters define it, from the tables measured from them:
// the POSIX converters read those tables, so they substitute exactly what Windows
// substitutes, and the tables record what Windows refuses under MB_ERR_INVALID_CHARS.
// The code pages no table covers (iconv's) mark invalid input with U+FFFD themselves.

#include "platform/codePageTable.h"
#include "platform/invalidInput.h"

namespace hostkit::platform {

// Read as the engine reads it: in a double-byte code page a lead byte and the byte after
// it are one character, valid or not; in a single-byte one each byte is.
std::optional<std::uint64_t> invalidCharacters(std::uint32_t codePage, const std::string& text) {
    const CodePageTable* table = codePageTable(codePage == 0 ? 1252 : codePage);
    if (table == nullptr) return std::nullopt;
    std::uint64_t invalid = 0;
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (table->doubleByte() && table->leadRows[byte] != 0 && at + 1 < text.size()) {
            if (table->refuses(byte, static_cast<unsigned char>(text[at + 1]))) ++invalid;
            at += 2;
        } else {
            if (table->refuses(byte)) ++invalid;
            ++at;
        }
    }
    return invalid;
}

}  // namespace hostkit::platform
