#include "pieceConversion.h"

#include <algorithm>
#include <bitset>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/invalidInput.h"
#include "platform/utfPrimitives.h"
#include "text/gstringUtil.h"

namespace hostkit {

namespace {

constexpr wchar_t kReplacement = 0xFFFD;

// Whether a wide element holds the first half of a surrogate pair.
bool startsPair(wchar_t element) { return platform::isHighSurrogate(platform::unitValue(element)); }

// The length of the UTF-8 sequence a byte begins, 1 for a byte that begins none.
std::size_t utf8SequenceLength(unsigned char byte) { return std::max(platform::utf8Lead(byte).length, 1U); }

std::uint64_t occurrences(const std::string& text, const std::string& pattern) {
    std::uint64_t count = 0;
    if (pattern.empty()) return 0;
    for (std::size_t at = text.find(pattern); at != std::string::npos; at = text.find(pattern, at + pattern.size())) {
        ++count;
    }
    return count;
}

// Converts runs of text without NUL and counts what they lose.
class RunConverter {
public:
    RunConverter(std::uint32_t from, std::uint32_t to) : from_(from), to_(to) {
        // The source's own encoding of U+FFFD, when it has one: such bytes widen to
        // U+FFFD without anything being lost.
        const std::wstring replacement(1, kReplacement);
        const std::string encoded = toNarrow(replacement, from);
        if (!encoded.empty() && toWide(encoded, from) == replacement) replacementBytes_ = encoded;
        const std::string narrowed = toNarrow(replacement, to);
        replacementSurvives_ = !narrowed.empty() && toWide(narrowed, to) == replacement;
    }

    // Converts run (no NUL in it), whose first whole bytes hold whole characters, and
    // answers the number of substituted characters.
    std::uint64_t convert(const std::string& run, std::size_t whole, std::string& out) const {
        const std::wstring wide = toWide(run, from_);
        out = toNarrow(wide, to_);
        if (whole == run.size()) return substitutions(run, wide, out);
        // A character cut short at the end is lost, whatever the platform makes of it
        // (POSIX U+FFFD, Windows a lone lead byte's default character): it counts once,
        // and the whole characters before it are counted by themselves.
        const std::string before = run.substr(0, whole);
        const std::wstring wideBefore = toWide(before, from_);
        return 1 + substitutions(before, wideBefore, toNarrow(wideBefore, to_));
    }

private:
    // The substituted characters of run, whose characters are all whole, widened to wide
    // and narrowed to out.
    std::uint64_t substitutions(const std::string& run, const std::wstring& wide, const std::string& out) const {
        const auto replacements = static_cast<std::uint64_t>(std::count(wide.begin(), wide.end(), kReplacement));
        const std::uint64_t genuine = std::min(replacements, occurrences(run, replacementBytes_));
        // Where the system tells invalid input apart itself, it says what was substituted
        // on widening; elsewhere every U+FFFD not read from the code page's own encoding of
        // it was.
        const std::optional<std::uint64_t> invalid = platform::invalidCharacters(from_, run);
        std::uint64_t substituted = invalid ? *invalid : replacements - genuine;
        if (toWide(out, to_) == wide) return substituted;
        // Something did not come back: find out which characters, one by one.
        for (std::size_t i = 0; i < wide.size();) {
            const std::size_t length = startsPair(wide[i]) && i + 1 < wide.size() ? 2 : 1;
            const std::wstring character = wide.substr(i, length);
            i += length;
            if (character[0] == kReplacement) continue;  // counted above
            if (toWide(toNarrow(character, to_), to_) != character) ++substituted;
        }
        if (!replacementSurvives_) substituted += genuine;
        return substituted;
    }

    std::uint32_t from_;
    std::uint32_t to_;
    std::string replacementBytes_;
    bool replacementSurvives_ = false;
};

// How far back from the tables' cut a clean cut is looked for; one is never more than
// a character away.
constexpr std::size_t kCutSearch = 32;

std::wstring widened(const char* bytes, std::size_t begin, std::size_t end, std::uint32_t codePage) {
    return toWide(std::string(bytes + begin, end - begin), codePage);
}

// Whether the platform, converting bytes[0, length), reads a character that ends at cut:
// converting the bytes before and after it one after the other gives what converting
// them at once gives. Only the run between NULs around cut is converted (a NUL always
// ends a character). The platform reads no character further than a few bytes, so a
// cut clean within length, kConversionLookahead before its end, is clean in the whole
// text.
bool cutsCleanly(std::uint32_t codePage, const char* bytes, std::size_t cut, std::size_t length) {
    std::size_t begin = cut;
    while (begin > 0 && bytes[begin - 1] != 0) --begin;
    const auto* nul = static_cast<const char*>(std::memchr(bytes + cut, 0, length - cut));
    const std::size_t end = nul == nullptr ? length : static_cast<std::size_t>(nul - bytes);
    if (begin == cut || end == cut) return true;
    const std::wstring before = widened(bytes, begin, cut, codePage);
    if (!before.empty() && startsPair(before.back())) return false;  // a pair would be narrowed apart
    const std::wstring whole = widened(bytes, begin, end, codePage);
    return whole.size() >= before.size() && whole.compare(0, before.size(), before) == 0 &&
           whole.compare(before.size(), std::wstring::npos, widened(bytes, cut, end, codePage)) == 0;
}

// Where the piece of the first length bytes of the input ends, more input following:
// the last clean cut at least lookahead bytes before the end, looked for from where
// the tables say a character ends. 0 when the bytes are too few to tell.
std::size_t pieceEnd(std::uint32_t codePage, CharacterLayout layout, const char* bytes, std::size_t length,
                     std::size_t lookahead) {
    if (length <= lookahead) return 0;
    const std::size_t limit = length - lookahead;
    const std::size_t tables = wholeCharacters(codePage, layout, reinterpret_cast<const unsigned char*>(bytes), limit);
    for (std::size_t cut = tables; cut > 0 && tables - cut <= kCutSearch; --cut) {
        if (cutsCleanly(codePage, bytes, cut, length)) return cut;
    }
    return 0;
}

// The length of the start of a text that ends after bytes[0, length) which holds whole
// characters. The platform's reading finds the last character (the last clean cut);
// the tables tell whether the bytes from there are cut short. Where the text began does
// not matter, so a text in pieces counts as the text at once.
std::size_t wholeAtEnd(std::uint32_t codePage, CharacterLayout layout, const char* bytes, std::size_t length) {
    std::size_t last = length - 1;
    while (last > 0 && length - last < kCutSearch && !cutsCleanly(codePage, bytes, last, length)) --last;
    return last +
           wholeCharacters(codePage, layout, reinterpret_cast<const unsigned char*>(bytes) + last, length - last);
}

}  // namespace

bool codePageIsKnown(std::uint32_t codePage) {
    const std::string letter = toNarrow(L"A", codePage);
    return !letter.empty() && toWide(letter, codePage) == L"A";
}

namespace {

// The bytes of a code page that take the byte after them: a byte that, followed by "A",
// gives one unit. Found once for each code page.
const std::bitset<256>& leadBytes(std::uint32_t codePage) {
    static std::mutex guard;
    static std::map<std::uint32_t, std::bitset<256>> found;
    const std::lock_guard<std::mutex> lock(guard);
    const auto known = found.find(codePage);
    if (known != found.end()) return known->second;
    std::bitset<256> leads;
    for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
        leads[byte] = toWide(std::string{static_cast<char>(byte), 'A'}, codePage).size() == 1;
    }
    return found[codePage] = leads;
}

}  // namespace

bool isLeadByte(std::uint32_t codePage, unsigned char byte) { return leadBytes(codePage)[byte]; }

namespace {

// Code pages read with a state that escape sequences or shift bytes switch: where a
// piece may end depends on everything before it.
bool isStateful(std::uint32_t codePage) {
    switch (codePage) {
        case 50220:  // ISO-2022-JP and its variants
        case 50221:
        case 50222:
        case 50225:  // ISO-2022-KR
        case 50227:  // ISO-2022 Simplified Chinese
        case 50229:  // ISO-2022 Traditional Chinese
        case 52936:  // HZ-GB-2312
        case 65000:  // UTF-7
            return true;
        default: return codePage >= 57002 && codePage <= 57011;  // ISCII
    }
}

CharacterLayout probedLayout(std::uint32_t codePage) {
    if (isStateful(codePage)) return CharacterLayout::stateful;
    if (!codePageIsKnown(codePage)) return CharacterLayout::unsupported;
    if (codePage == 65001) return CharacterLayout::utf8;
    if (leadBytes(codePage).any()) {
        // Two bytes a character at most: a lead byte, a digit, a lead byte and a digit are
        // two characters (GB18030 reads them as one).
        for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
            if (!isLeadByte(codePage, static_cast<unsigned char>(byte))) continue;
            const char lead = static_cast<char>(byte);
            if (toWide(std::string{lead, '0', lead, '0'}, codePage).size() != 2) return CharacterLayout::unsupported;
        }
        return CharacterLayout::leadByte;
    }
    // Every byte one unit, and the same whatever byte follows it (a lead byte would take
    // the next one with it: ASCII, another lead, itself).
    std::wstring alone[0x100];
    for (unsigned byte = 1; byte <= 0xFF; ++byte) {
        alone[byte] = toWide(std::string(1, static_cast<char>(byte)), codePage);
        if (alone[byte].size() != 1) return CharacterLayout::unsupported;
    }
    for (unsigned byte = 1; byte <= 0xFF; ++byte) {
        for (const unsigned next : {0x41U, 0xA1U, byte}) {
            const std::string pair{static_cast<char>(byte), static_cast<char>(next)};
            if (toWide(pair, codePage) != alone[byte] + alone[next]) return CharacterLayout::unsupported;
        }
    }
    return CharacterLayout::singleByte;
}

}  // namespace

// Probing a code page takes a thousand conversions: each is probed once.
CharacterLayout sourceLayout(std::uint32_t codePage) {
    static std::mutex guard;
    static std::map<std::uint32_t, CharacterLayout> probed;
    const std::lock_guard<std::mutex> lock(guard);
    const auto found = probed.find(codePage);
    if (found != probed.end()) return found->second;
    return probed[codePage] = probedLayout(codePage);
}

std::string sourceRefusal(std::uint32_t codePage) {
    const char* const reads = "; it reads single-byte and double-byte code pages and 65001";
    switch (sourceLayout(codePage)) {
        case CharacterLayout::stateful:
            return "code page " + std::to_string(codePage) +
                   " is stateful (escape sequences or shift bytes change how the bytes after them read), so convert "
                   "cannot cut it into pieces" +
                   reads;
        case CharacterLayout::unsupported:
            if (!codePageIsKnown(codePage)) return std::string();
            return "code page " + std::to_string(codePage) +
                   " is a multi-byte code page convert cannot cut into pieces" + reads;
        default: return std::string();
    }
}

std::size_t wholeCharacters(std::uint32_t codePage, CharacterLayout layout, const unsigned char* bytes,
                            std::size_t length) {
    switch (layout) {
        case CharacterLayout::leadByte: {
            // Trail bytes look like lead bytes: only a walk from a known start tells them apart.
            // The code page's lead bytes are looked up once, not once a byte.
            const std::bitset<256>& leads = leadBytes(codePage);
            std::size_t at = 0;
            while (at < length) {
                if (!leads[bytes[at]]) {
                    ++at;
                } else if (at + 1 == length) {
                    return at;
                } else {
                    at += bytes[at + 1] == 0 ? 1 : 2;
                }
            }
            return length;
        }
        case CharacterLayout::utf8: {
            // The last byte that is no continuation byte, within the longest sequence.
            std::size_t start = length;
            while (start > 0 && length - start < 4 && platform::isUtf8Continuation(bytes[start - 1])) --start;
            if (start == 0) return length;
            --start;
            return length - start < utf8SequenceLength(bytes[start]) ? start : length;
        }
        default: return length;
    }
}

ConversionTotals convertPieces(std::uint32_t from, std::uint32_t to, const ReadBytes& read, const WriteBytes& write,
                               std::size_t pieceSize) {
    pieceSize = std::max<std::size_t>(pieceSize, 8);
    const std::size_t lookahead = std::min(kConversionLookahead, pieceSize / 2);
    const CharacterLayout layout = sourceLayout(from);
    const RunConverter runs(from, to);
    ConversionTotals totals;
    std::vector<char> buffer(pieceSize);
    std::size_t held = 0;  // bytes at the front of buffer: a character the last piece cut
    std::string converted;
    const auto put = [&](const char* bytes, std::size_t length) {
        if (length == 0) return;
        write(bytes, length);
        totals.bytesWritten += length;
    };
    for (bool atEnd = false; !atEnd;) {
        const std::size_t got = read(buffer.data() + held, pieceSize - held);
        totals.bytesRead += got;
        atEnd = got == 0;
        const std::size_t available = held + got;
        const auto* bytes = reinterpret_cast<const unsigned char*>(buffer.data());
        // At the end a cut character is converted as it is (and substituted). A full
        // buffer without a clean cut, which no platform's reading makes, is cut where
        // the tables say, so that the conversion goes on.
        std::size_t piece = atEnd ? available : pieceEnd(from, layout, buffer.data(), available, lookahead);
        const bool cleanCut = !atEnd && piece > 0;
        if (piece == 0 && available == pieceSize)
            piece = std::max<std::size_t>(wholeCharacters(from, layout, bytes, available), 1);
        for (std::size_t at = 0; at < piece;) {
            const auto* nul = static_cast<const char*>(std::memchr(buffer.data() + at, 0, piece - at));
            const std::size_t end = nul == nullptr ? piece : static_cast<std::size_t>(nul - buffer.data());
            if (end > at) {
                // Text goes on after a clean cut; before a NUL and at the end it stops.
                const bool goesOn = nul == nullptr && cleanCut;
                const std::size_t whole = goesOn ? end - at : wholeAtEnd(from, layout, buffer.data() + at, end - at);
                totals.substituted += runs.convert(std::string(buffer.data() + at, end - at), whole, converted);
                put(converted.data(), converted.size());
            }
            if (nul != nullptr) put(nul, 1);
            at = end + (nul != nullptr ? 1 : 0);
        }
        held = available - piece;
        std::memmove(buffer.data(), buffer.data() + piece, held);
    }
    return totals;
}

}  // namespace hostkit
