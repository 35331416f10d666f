// Narrow text of a known length that a NUL follows in memory (data()[size()] is 0): what
// the platform's converters read, which stop at a NUL. It is made only where that holds:
// from a std::string, from a NUL-terminated C string, or from a pointer and length whose
// next byte has been checked. A conversion given one can therefore rely on the NUL
// without a copy.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace hostkit {

class TerminatedText {
public:
    explicit TerminatedText(const std::string& text) noexcept : text_(text.c_str()), length_(text.size()) {}

    // The bytes of a NUL-terminated C string before its NUL.
    explicit TerminatedText(const char* text) noexcept : text_(text), length_(std::char_traits<char>::length(text)) {}

    // The length bytes at text, when a NUL follows them (text[length] is 0, a byte the
    // caller's memory holds); nothing otherwise.
    static std::optional<TerminatedText> checked(const char* text, std::size_t length) noexcept {
        if (text[length] != '\0') return std::nullopt;
        return TerminatedText(text, length);
    }

    const char* data() const noexcept { return text_; }
    std::size_t size() const noexcept { return length_; }

private:
    TerminatedText(const char* text, std::size_t length) noexcept : text_(text), length_(length) {}

    const char* text_;
    std::size_t length_;
};

}  // namespace hostkit
