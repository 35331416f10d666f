// Text spelled as its byte or unit values, for tests that name every byte.
#pragma once

#include <initializer_list>
#include <string>

namespace hostkit::test {

inline std::string bytes(std::initializer_list<unsigned> values) {
    std::string text;
    for (unsigned value : values) text.push_back(static_cast<char>(value));
    return text;
}

inline std::wstring units(std::initializer_list<unsigned> values) {
    std::wstring text;
    for (unsigned value : values) text.push_back(static_cast<wchar_t>(value));
    return text;
}

}  // namespace hostkit::test
