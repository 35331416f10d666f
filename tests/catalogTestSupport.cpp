/*
 * Supplies fixtures for the catalogue tests: whole-file helpers, the texts a lookup must find or
 * miss, and gettext catalogue images laid out in memory. buildCatalog writes its header, tables
 * and hash slots through put, which follows bigEndian, so that flag is set before the first word.
 * Its hash filling repeats the walk of probeSequence in place; change one and the other must
 * follow. The lists are built on first call and then shared as constants.
 */
#include "catalogTestSupport.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "localisation/messageCatalog.h"

namespace hostkit::test {

std::string catalogPath(const std::string& name) { return "../catalogs/" + name; }

const std::vector<std::string>& catalogVariants() {
    static const std::vector<std::string> variants = {"", "-be", "-nohash", "-be-nohash"};
    return variants;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Through the stream buffer whole: a character at a time takes seconds for a large file
    // in a build without optimisation.
    std::ostringstream bytes;
    // A file that is empty or did not open inserts nothing and gives the same empty string, so a
    // caller cannot tell the two apart.
    bytes << in.rdbuf();
    return bytes.str();
}

void writeFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    // A failed open ends here too, because writing to a failed stream leaves it failed.
    if (!out) throw std::runtime_error("cannot write " + path);
}

void removeFile(const std::string& path) { std::remove(path.c_str()); }

// Tests by opening for reading, so a file that exists but may not be read counts as absent.
bool fileExists(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    std::fclose(file);
    return true;
}

const std::vector<Message>& enMessages() {
    static const std::vector<Message> messages = [] {
        // The length 17 is 8 + 1 + 8 bytes; without it the string would stop at the NUL and lose
        // the second plural form. "Close" is a literal of its own because its C would otherwise be
        // read as a hex digit of \x04.
        std::vector<Message> list = {
            {"Date:", "Date (en):"},
            {" Time:", " Time (en):"},
            {"Open", "Open (en)"},
            {"O", "O (en)"},
            {"Open file", "Open file (en)"},
            {"file", std::string("one file\0%d files", 17)},  // plural: every form
            {"wdkmicmnfvkk", "hash wraps 32 bits"},
            {"caf\xE9", "Caf\xE9 (en)"},  // U+00E9 in 1252
            {std::string("menu\x04"
                         "Close"),
             "Close (menu)"},
        };
        // Gives "Message 000" to "Message 119", which is why "Message 120" can stand among the
        // misses.
        for (int i = 0; i < 120; ++i) {
            char key[16];
            std::snprintf(key, sizeof key, "Message %03d", i);
            list.push_back({key, std::string("[en] ") + key});
        }
        return list;
    }();
    return messages;
}

const std::vector<std::string>& enMisses() {
    static const std::vector<std::string> misses = {
        "Close",         // only with its context
        "menu",          // the context alone
        "files",         // the plural original's second half
        "Untranslated",  // an empty msgstr: msgfmt leaves it out
        "Fuzzy",         // fuzzy: left out
        "Ope",
        "Opem",
        "Opeo",
        "Open ",
        "Open fil",
        "Open files",
        "date:",
        "Date",
        "Message 120",
        "Message 00",
        "Message 0000",
        "Message",
        "\xFF",
        "\x01",
        "caf",
        "cafe",
        "wdkmicmnfvk",
        "wdkmicmnfvkkk",
        std::string(300, 'x'),
    };
    return misses;
}

// Reads through unsigned char, since a signed char of 0x80 or more would spoil the word. The
// offset is unchecked: four bytes must exist there.
std::uint32_t MoImage::get(std::uint32_t offset) const {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + offset);
    if (bigEndian) return std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 | b[3];
    return std::uint32_t{b[3]} << 24 | std::uint32_t{b[2]} << 16 | std::uint32_t{b[1]} << 8 | b[0];
}

void MoImage::put(std::uint32_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        // The value 28 becomes 00 00 00 1C big-endian and 1C 00 00 00 little-endian.
        const int shift = bigEndian ? 24 - 8 * i : 8 * i;
        bytes[offset + i] = static_cast<char>((value >> shift) & 0xFF);
    }
}

std::vector<std::uint32_t> probeSequence(const std::string& key, std::uint32_t hashSize) {
    const std::uint32_t hash = gettextHash(key);
    // The step lies between 1 and hashSize - 2, so the walk always moves. With hash 12 and 7 slots
    // it starts at 5 with step 3: 5, 1, 4, 0, 3, 6, 2. A prime size makes it reach every slot.
    const std::uint32_t step = 1 + hash % (hashSize - 2);
    std::vector<std::uint32_t> slots;
    std::uint32_t slot = hash % hashSize;
    for (std::uint32_t i = 0; i < hashSize; ++i) {
        slots.push_back(slot);
        slot = (slot + step) % hashSize;
    }
    return slots;
}

MoImage buildCatalog(const std::vector<MoEntry>& entries, bool bigEndian, std::uint32_t hashSize) {
    MoImage image;
    image.bigEndian = bigEndian;
    image.count = static_cast<std::uint32_t>(entries.size());
    image.originalsOffset = 28;
    // Each descriptor takes 8 bytes: two entries and 5 slots put translations at 44, the hashing
    // table at 60 and strings at 80.
    image.translationsOffset = 28 + 8 * image.count;
    image.hashOffset = image.translationsOffset + 8 * image.count;
    image.hashSize = hashSize;
    const std::uint32_t stringsOffset = image.hashOffset + 4 * hashSize;
    // The zeros also mark every hash slot as free.
    image.bytes.assign(stringsOffset, '\0');
    image.put(0, 0x950412deU);
    image.put(4, 0);
    image.put(8, image.count);
    image.put(12, image.originalsOffset);
    image.put(16, image.translationsOffset);
    image.put(20, hashSize);
    image.put(24, image.hashOffset);
    auto append = [&image](const std::string& text, std::uint32_t descriptor) {
        image.put(descriptor, static_cast<std::uint32_t>(text.size()));
        // The text's offset is the current size, so it must be stored before the text is appended.
        image.put(descriptor + 4, static_cast<std::uint32_t>(image.bytes.size()));
        image.bytes += text;
        image.bytes.push_back('\0');
    };
    for (std::uint32_t i = 0; i < image.count; ++i) append(entries[i].original, image.original(i));
    for (std::uint32_t i = 0; i < image.count; ++i) append(entries[i].translation, image.translation(i));
    if (hashSize > 2) {
        for (std::uint32_t i = 0; i < image.count; ++i) {
            // The probe sequence is walked in place, not made whole: a whole sequence per
            // key would make a large catalogue cost strings x slots.
            const std::uint32_t hash = gettextHash(entries[i].original.c_str());  // up to the NUL
            const std::uint32_t step = 1 + hash % (hashSize - 2);
            std::uint32_t slot = hash % hashSize;
            for (std::uint32_t probes = 0; probes < hashSize; ++probes, slot = (slot + step) % hashSize) {
                // Zero means free, hence index + 1 is stored. An entry that meets no free slot
                // keeps its strings but gets no slot.
                if (image.get(image.slot(slot)) == 0) {
                    image.put(image.slot(slot), i + 1);
                    break;
                }
            }
        }
    }
    return image;
}

}  // namespace hostkit::test
