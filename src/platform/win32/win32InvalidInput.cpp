// Invalid input as the Windows converters define it.

#include <windows.h>

#include "platform/invalidInput.h"

namespace hostkit::platform {

namespace {

bool valid(std::uint32_t codePage, const char* bytes, std::size_t size) {
    return MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes, static_cast<int>(size), nullptr, 0) != 0;
}

}  // namespace

// A text the system takes whole is clean. Otherwise it is read character by character as
// the system reads it: in a double-byte code page a lead byte and the byte after it are one
// character, valid or not; in a single-byte one each byte is. Code pages of longer
// characters (UTF-8, GB18030) mark invalid input with U+FFFD themselves.
std::optional<std::uint64_t> invalidCharacters(std::uint32_t codePage, const std::string& text) {
    CPINFO information{};
    if (!GetCPInfo(codePage, &information) || information.MaxCharSize > 2) return std::nullopt;
    if (text.empty() || valid(codePage, text.data(), text.size())) return 0;
    if (GetLastError() != ERROR_NO_UNICODE_TRANSLATION) return std::nullopt;
    std::uint64_t invalid = 0;
    for (std::size_t at = 0; at < text.size();) {
        const bool pair = information.MaxCharSize == 2 && at + 1 < text.size() &&
                          IsDBCSLeadByteEx(codePage, static_cast<BYTE>(text[at]));
        const std::size_t length = pair ? 2 : 1;
        if (!valid(codePage, text.data() + at, length)) ++invalid;
        at += length;
    }
    return invalid;
}

}  // namespace hostkit::platform
