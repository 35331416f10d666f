// The C interface's buffer forms with capacities, lengths and overlaps from the input,
// held to what hostkit.h promises: with capacity > 0 exactly min(length, capacity-1)
// elements and a 0 are written and nothing else (guard bytes around the buffer and the
// bytes after the terminator stay as they were); with capacity 0 nothing is written and
// out may be null; the answer is the whole length; the content equals the allocating
// form's result. The conversions are also called with out overlapping text, at every
// distance in both directions, and must then give what separate buffers give.
//
// Input: byte 0 picks the call, byte 1 the code page, bytes 2-3 the capacity (against
// the whole length, so that too-small buffers are common: capacityFor), bytes 4-5 the
// overlap's distance; the rest is the payload (narrow text, little-endian UTF-16 units,
// a key, or a catalogue index).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "hostkit/hostkit.h"
#include "localisation/translator.h"
#include "text/gstringUtil.h"

namespace {

constexpr std::uint32_t kCodePages[] = {0, 1252, 932, 936, 949, 950, 65001, 1258, 12345};
constexpr std::size_t kGuard = 32;
constexpr unsigned char kFill = 0xA5;

void check(bool condition) {
    if (!condition) std::abort();
}

struct Input {
    unsigned call = 0;
    std::uint32_t codePage = 0;
    std::size_t capacityWord = 0;
    std::size_t distanceWord = 0;
    std::string payload;
};

// The elements a call with this capacity must leave in out: the result cut to
// capacity-1 and a 0, or nothing for capacity 0.
template <typename Unit>
std::vector<Unit> expectedWrite(const std::vector<Unit>& whole, std::size_t capacity) {
    if (capacity == 0) return {};
    const auto kept = static_cast<std::ptrdiff_t>(std::min(whole.size(), capacity - 1));
    std::vector<Unit> written(whole.begin(), whole.begin() + kept);
    written.push_back(0);
    return written;
}

// Bytes of arena, against which the call's writes are compared: every byte equal to
// the snapshot except those at out that expected names.
template <typename Unit>
void checkOnlyWritten(const std::vector<unsigned char>& before, const std::vector<unsigned char>& after,
                      std::size_t outAt, const std::vector<Unit>& expected) {
    std::vector<unsigned char> want = before;
    if (!expected.empty()) std::memcpy(want.data() + outAt, expected.data(), expected.size() * sizeof(Unit));
    check(after == want);
}

// One call of a buffer form into a separate buffer of capacity elements with guards
// around it; the answer must be the whole length, and only the promised elements written.
template <typename Unit, typename Call>
void checkSeparate(const std::vector<Unit>& whole, std::size_t capacity, Call&& call) {
    std::vector<unsigned char> arena(kGuard + capacity * sizeof(Unit) + kGuard, kFill);
    const std::vector<unsigned char> before = arena;
    Unit* out = reinterpret_cast<Unit*>(arena.data() + kGuard);
    check(call(out, capacity) == whole.size());
    checkOnlyWritten(before, arena, kGuard, expectedWrite(whole, capacity));
    check(call(nullptr, 0) == whole.size());
}

// The capacity against the whole length: its boundaries (no room for the terminator,
// exactly room, one to spare) by name, any other up to two beyond by number.
std::size_t capacityFor(const Input& input, std::size_t wholeLength) {
    switch (input.capacityWord % 4) {
        case 0: return wholeLength;
        case 1: return wholeLength + 1;
        case 2: return wholeLength > 0 ? wholeLength - 1 : 0;
        default: return input.capacityWord / 4 % (wholeLength + 3);
    }
}

// Out overlapping text: text placed in one arena, out at a distance from it that runs
// from out wholly before text to wholly after it, rounded to out's alignment.
template <typename TextUnit, typename OutUnit, typename Call>
void checkOverlapping(const Input& input, const std::vector<TextUnit>& text, const std::vector<OutUnit>& whole,
                      std::size_t capacity, Call&& call) {
    const std::size_t textBytes = text.size() * sizeof(TextUnit);
    const std::size_t outBytes = capacity * sizeof(OutUnit);
    std::size_t textAt = kGuard + outBytes + 2;
    textAt += textAt % alignof(TextUnit);
    std::vector<unsigned char> arena(textAt + textBytes + outBytes + 2 + kGuard, kFill);
    const std::size_t span = outBytes + textBytes + 2;
    std::size_t outAt = textAt + input.distanceWord % (span + 1) - (outBytes + 1);
    outAt -= outAt % alignof(OutUnit);
    check(textAt % alignof(TextUnit) == 0 && outAt >= kGuard && outAt + outBytes + kGuard <= arena.size());
    if (textBytes > 0) std::memcpy(arena.data() + textAt, text.data(), textBytes);
    const std::vector<unsigned char> before = arena;
    const auto* textIn = reinterpret_cast<const TextUnit*>(arena.data() + textAt);
    auto* out = reinterpret_cast<OutUnit*>(arena.data() + outAt);
    check(call(textIn, text.size(), out, capacity) == whole.size());
    checkOnlyWritten(before, arena, outAt, expectedWrite(whole, capacity));
}

void widening(const Input& input) {
    const std::string& text = input.payload;
    const std::wstring reference = hostkit::toWide(text, input.codePage);
    const std::vector<std::uint16_t> whole(reference.begin(), reference.end());
    const std::size_t capacity = capacityFor(input, whole.size());
    // The text in a heap block of exactly its size: a read past length is reported.
    const std::vector<char> exact(text.begin(), text.end());
    checkSeparate(whole, capacity, [&](std::uint16_t* out, std::size_t room) {
        return hostkit_to_wide(exact.data(), exact.size(), input.codePage, out, room);
    });
    const std::vector<char> units(text.begin(), text.end());
    checkOverlapping(input, units, whole, capacity,
                     [&](const char* in, std::size_t length, std::uint16_t* out, std::size_t room) {
                         return hostkit_to_wide(in, length, input.codePage, out, room);
                     });
}

void narrowing(const Input& input) {
    std::vector<std::uint16_t> text;
    std::wstring wide;
    for (std::size_t i = 0; i + 1 < input.payload.size(); i += 2) {
        const auto unit = static_cast<std::uint16_t>(static_cast<unsigned char>(input.payload[i]) |
                                                     static_cast<unsigned char>(input.payload[i + 1]) << 8);
        text.push_back(unit);
        wide.push_back(static_cast<wchar_t>(unit));
    }
    const std::string reference = hostkit::toNarrow(wide, input.codePage);
    const std::vector<char> whole(reference.begin(), reference.end());
    const std::size_t capacity = capacityFor(input, whole.size());
    checkSeparate(whole, capacity, [&](char* out, std::size_t room) {
        return hostkit_to_narrow(text.data(), text.size(), input.codePage, out, room);
    });
    checkOverlapping(input, text, whole, capacity,
                     [&](const std::uint16_t* in, std::size_t length, char* out, std::size_t room) {
                         return hostkit_to_narrow(in, length, input.codePage, out, room);
                     });
}

// Null text is no text, and a length no buffer can have gives nothing either way.
void impossibleTexts() {
    const char narrow[] = "x";
    const std::uint16_t wide[] = {u'x', 0};
    for (const std::size_t capacity : {std::size_t{0}, std::size_t{1}, std::size_t{4}}) {
        std::vector<std::uint16_t> units(kGuard, 0xA5A5);
        std::vector<char> bytes(kGuard, static_cast<char>(kFill));
        check(hostkit_to_wide(nullptr, 5, 1252, units.data(), capacity) == 0);
        check(hostkit_to_narrow(nullptr, 5, 1252, bytes.data(), capacity) == 0);
        check(hostkit_to_wide(narrow, SIZE_MAX, 1252, units.data(), capacity) == 0);
        check(hostkit_to_narrow(wide, SIZE_MAX / 2 + 1, 1252, bytes.data(), capacity) == 0);
        check(capacity == 0 ? units[0] == 0xA5A5 && bytes[0] == static_cast<char>(kFill)
                            : units[0] == 0 && bytes[0] == 0);
        check(units[1] == 0xA5A5 && bytes[1] == static_cast<char>(kFill));
    }
}

// A small catalogue for the entry object, in the layout the library reads: little-endian,
// no hashing table, originals in strcmp order.
std::string catalogueImage() {
    const std::vector<std::pair<std::string, std::string>> entries = {
        {"", "Content-Type: text/plain; charset=CP1252\n"},
        {"Empty", ""},
        {"Long", std::string(300, 'L') + "\xE9"},
        {"Open",
         "\xD6"
         "ffnen"},
        {"caf\xE9", "Caf\xE9"},
        {"file", std::string("Datei\0Dateien", 13)},
        {"menu\x04"
         "Close",
         "Schlie\xDF"
         "en"},
    };
    const std::uint32_t count = static_cast<std::uint32_t>(entries.size());
    std::string image(28 + 16 * count, '\0');
    const auto put = [&](std::size_t at, std::uint32_t value) {
        for (std::size_t i = 0; i < 4; ++i) image[at + i] = static_cast<char>(value >> (8 * i));
    };
    put(0, 0x950412DEU);
    put(8, count);
    put(12, 28);
    put(16, 28 + 8 * count);
    put(24, 28 + 16 * count);
    for (std::uint32_t half = 0; half < 2; ++half) {
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::string& text = half == 0 ? entries[i].first : entries[i].second;
            put(28 + 8 * (half * count + i), static_cast<std::uint32_t>(text.size()));
            put(32 + 8 * (half * count + i), static_cast<std::uint32_t>(image.size()));
            image += text;
            image.push_back('\0');
        }
    }
    return image;
}

// Selects the catalogue once, from a folder of this process's own that is removed again
// once the entry object has read it.
void makeEntryOnce() {
    static const bool made = [] {
        std::random_device random;
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path() / ("hostkit-buffers-" + std::to_string(random()));
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "en.mo", std::ios::binary) << catalogueImage();
        check(hostkit_set_catalog_folder(folder.string().c_str()) == 1);
        check(hostkit_catalog_size(hostkit_entry_get()) == 7);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        return true;
    }();
    (void)made;
}

// The entry object's texts: only the guards and the capacity, and the answer equal to a
// call with room for everything.
template <typename Unit, typename Call>
void checkAgainstRoomyCall(const Input& input, Call&& call) {
    const std::size_t length = call(nullptr, 0);
    std::vector<Unit> whole(length + 1, 0);
    check(call(whole.data(), whole.size()) == length && whole[length] == 0);
    whole.pop_back();
    checkSeparate(whole, capacityFor(input, length), call);
}

void entryTexts(const Input& input) {
    makeEntryOnce();
    hostkit_entry* entry = hostkit_entry_get();
    const std::string key = input.payload.substr(0, input.payload.find('\0'));
    const std::string keys[] = {key,
                                "Open",
                                "Long",
                                "Empty",
                                "file",
                                "menu\x04"
                                "Close",
                                "caf\xE9"};
    const std::string& chosen = keys[input.distanceWord % (sizeof keys / sizeof keys[0])];
    switch (input.call) {
        case 2: {
            const std::wstring reference = hostkit::translate(chosen.c_str());
            const std::vector<std::uint16_t> whole(reference.begin(), reference.end());
            checkSeparate(whole, capacityFor(input, whole.size()), [&](std::uint16_t* out, std::size_t room) {
                return hostkit_translate(entry, chosen.c_str(), out, room);
            });
            int found = -1;
            std::vector<std::uint16_t> roomy(whole.size() + 1);
            check(hostkit_translate_found(entry, chosen.c_str(), roomy.data(), roomy.size(), &found) == whole.size());
            check(found == 0 || found == 1);
            checkSeparate(whole, capacityFor(input, whole.size()), [&](std::uint16_t* out, std::size_t room) {
                int foundAgain = -1;
                const std::size_t answer = hostkit_translate_found(entry, chosen.c_str(), out, room, &foundAgain);
                check(foundAgain == found);
                return answer;
            });
            break;
        }
        case 3: {
            std::size_t index = 0;
            for (const char c : input.payload) index = index * 31 + static_cast<unsigned char>(c);
            index %= 12;
            checkAgainstRoomyCall<char>(
                input, [&](char* out, std::size_t room) { return hostkit_catalog_key(entry, index, out, room); });
            break;
        }
        case 4:
            checkAgainstRoomyCall<char>(
                input, [&](char* out, std::size_t room) { return hostkit_log_path(entry, out, room); });
            break;
        default:
            checkAgainstRoomyCall<std::uint16_t>(
                input, [&](std::uint16_t* out, std::size_t room) { return hostkit_log_path_w(entry, out, room); });
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 6) {
        impossibleTexts();
        return 0;
    }
    Input input;
    input.call = data[0] % 6;
    input.codePage = kCodePages[data[1] % (sizeof kCodePages / sizeof kCodePages[0])];
    input.capacityWord = data[2] | static_cast<std::size_t>(data[3]) << 8;
    input.distanceWord = data[4] | static_cast<std::size_t>(data[5]) << 8;
    input.payload.assign(reinterpret_cast<const char*>(data) + 6, size - 6);
    if (input.call == 0) {
        widening(input);
    } else if (input.call == 1) {
        narrowing(input);
    } else {
        entryTexts(input);
    }
    return 0;
}
