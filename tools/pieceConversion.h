// Conversion of a whole text between two code pages through UTF-16, with the library's
// own toWide and toNarrow, a piece at a time: memory does not grow with the text. A
// piece ends where the platform's own reading of the bytes ends a character: the lead
// byte tables propose a cut, and converting a little past it shows whether the bytes
// before and after it convert as they do together (invalid pairs and lone lead bytes
// are read differently by each platform). The result is what converting the whole
// text at once gives, substitutions counted included.
//
// NUL bytes pass through unchanged (the library's conversions end at the first NUL, so
// each run between NULs is converted by itself).
//
// A character counts as substituted when
//   - widening made U+FFFD of bytes that are not the source code page's own encoding of
//     U+FFFD (bytes invalid in the code page, a sequence cut short at the end), or
//   - the output, read back in the target code page, does not give the character back:
//     a default character ("?"), a lookalike the platform chose, a character above
//     U+FFFF that toNarrow writes to UTF-8 unit by unit (six bytes UTF-8 does not read).
// Each character counts once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace hostkit {

// Bytes read at a time; a piece is at most this long.
constexpr std::size_t kConversionPieceSize = std::size_t{64} * 1024;

// Bytes kept after a cut (at most half a piece), so that the platform reads every
// character that begins before the cut to its end (four bytes at most, in UTF-8) and
// more: a piece of pieceSize ends at most this many bytes earlier.
constexpr std::size_t kConversionLookahead = 16;

// How the characters of a code page are laid out in bytes, for cutting pieces.
enum class CharacterLayout {
    singleByte,   // every byte is a character
    leadByte,     // 932, 936, 949, 950, 1361...: a lead byte and one more byte, or one byte
    utf8,         // 65001
    stateful,     // escape sequences or shift bytes switch how later bytes read (UTF-7, ISO-2022)
    unsupported,  // a code page the library refuses, or one of other multi-byte forms
};

// The layout of codePage as a source: a table for the double-byte code pages, UTF-8 and
// the stateful code pages; any other code page is single-byte when the platform widens
// every byte to one unit, alone as before any other byte, and unsupported otherwise.
CharacterLayout sourceLayout(std::uint32_t codePage);

// Why convert cannot read codePage as a source: stateful (whether the platform knows it
// or not) or multi-byte in another form; empty when it can, and for a code page the
// platform does not know.
std::string sourceRefusal(std::uint32_t codePage);

// Whether the platform converts with codePage in both directions ("A" narrows and
// widens back).
bool codePageIsKnown(std::uint32_t codePage);

// Whether byte begins a two-byte character of a lead-byte code page.
bool isLeadByte(std::uint32_t codePage, unsigned char byte);

// The length of the longest start of bytes[0, length) that holds whole characters: a
// piece may end there. A NUL byte always ends a character.
std::size_t wholeCharacters(std::uint32_t codePage, CharacterLayout layout, const unsigned char* bytes,
                            std::size_t length);

// Reads up to capacity bytes into buffer; answers 0 at the end of the input.
using ReadBytes = std::function<std::size_t(char* buffer, std::size_t capacity)>;
using WriteBytes = std::function<void(const char* bytes, std::size_t length)>;

struct ConversionTotals {
    std::uint64_t bytesRead = 0;
    std::uint64_t bytesWritten = 0;
    std::uint64_t substituted = 0;  // characters, as the header describes
};

// Converts everything read from the code page from to the code page to. Both must be
// known and from's layout supported. pieceSize below 8 is taken as 8.
ConversionTotals convertPieces(std::uint32_t from, std::uint32_t to, const ReadBytes& read, const WriteBytes& write,
                               std::size_t pieceSize = kConversionPieceSize);

}  // namespace hostkit
