/*
 * Maps charset names to Windows code page numbers and picks the charset name out of a header
 * entry. A name is first reduced to a canonical spelling, then looked up in a fixed table, and
 * only then read as a prefix followed by a number. Nothing is kept between calls, and a name that
 * matches no rule gives an empty optional instead of a default.
 */
#include "charsetCodePage.h"

#include <cctype>
#include <cstddef>

namespace hostkit {

namespace {

// Upper case without "-" and "_", so that spellings of one name compare equal.
std::string canonicalName(const std::string& name) {
    std::string canonical;
    for (const char c : name) {
        if (c == '-' || c == '_') continue;
        // The cast matters: toupper is undefined for negative values, which a plain char beyond
        // ASCII can have.
        canonical.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    }
    return canonical;
}

// The digits that follow prefix in name, as a number; nothing when anything else does.
std::optional<std::uint32_t> numberAfter(const std::string& name, const std::string& prefix) {
    // Requires one to five characters after the prefix, so the number is at most 99999 and cannot
    // overflow.
    if (name.size() <= prefix.size() || name.size() > prefix.size() + 5 ||
        name.compare(0, prefix.size(), prefix) != 0) {
        return std::nullopt;
    }
    std::uint32_t number = 0;
    for (std::size_t i = prefix.size(); i < name.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) return std::nullopt;
        number = number * 10 + static_cast<std::uint32_t>(name[i] - '0');
    }
    return number;
}

// A name here must be in the form canonicalName produces, or it never matches: "ANSI_X3.4-1968" is
// stored as "ANSIX3.41968", since only "-" and "_" are dropped and the dot stays.
struct NamedCodePage {
    const char* name;  // canonical
    std::uint32_t codePage;
};

// Names gettext and iconv use for the code pages the library converts with.
constexpr NamedCodePage kNamedCodePages[] = {
    {"ANSIX3.41968", kAsciiCodePage},
    {"ASCII", kAsciiCodePage},
    {"USASCII", kAsciiCodePage},
    {"UTF8", 65001},
    {"SHIFTJIS", 932},
    {"SJIS", 932},
    {"MSKANJI", 932},
    {"WINDOWS31J", 932},
    {"GBK", 936},
    {"GB2312", 936},
    {"EUCCN", 936},
    {"UHC", 949},
    {"EUCKR", 949},
    {"LATIN1", 28591},
    {"KOI8R", 20866},
    {"KOI8U", 21866},
    {"EUCJP", 20932},
    {"BIG5", 950},
};

}  // namespace

std::string charsetOfHeaderEntry(const std::string& header) {
    static const std::string kKey = "charset=";
    // Adding to at, instead of subtracting from header.size(), keeps the unsigned arithmetic from
    // wrapping when the header is shorter than the key.
    for (std::size_t at = 0; at + kKey.size() <= header.size(); ++at) {
        std::size_t i = 0;
        while (i < kKey.size() &&
               std::tolower(static_cast<unsigned char>(header[at + i])) == static_cast<unsigned char>(kKey[i])) {
            ++i;
        }
        if (i < kKey.size()) continue;
        std::size_t end = at + kKey.size();
        while (end < header.size() && header[end] != ';' && !std::isspace(static_cast<unsigned char>(header[end]))) {
            ++end;
        }
        return header.substr(at + kKey.size(), end - at - kKey.size());
    }
    return std::string();
}

std::optional<std::uint32_t> codePageOfCharset(const std::string& charset) {
    const std::string name = canonicalName(charset);
    for (const auto& named : kNamedCodePages) {
        if (name == named.name) return named.codePage;
    }
    for (const char* prefix : {"CP", "WINDOWS", "IBM", "MS"}) {
        if (const auto number = numberAfter(name, prefix)) return number;
    }
    if (const auto part = numberAfter(name, "ISO8859")) {
        // "ISO-8859-15" leaves 15 and gives 28605; "ISO-8859-1" gives 28591, the same as "LATIN1".
        if (*part >= 1 && *part <= 16) return 28590 + *part;
    }
    return std::nullopt;
}

std::optional<std::uint32_t> codePageOfName(const std::string& name) {
    // With an empty prefix the whole name must be digits; an empty name fails the length test and
    // falls through to the charset lookup.
    if (const auto number = numberAfter(name, "")) return number;
    return codePageOfCharset(name);
}

bool charsetFitsCodePage(std::uint32_t charsetCodePage, std::uint32_t codePage) {
    // Not symmetric: ASCII text fits whatever codePage is, but a charset other than ASCII does not
    // fit codePage 20127.
    return charsetCodePage == codePage || charsetCodePage == kAsciiCodePage;
}

}  // namespace hostkit
