// The message catalogue on arbitrary bytes: the input is taken as a catalogue image (in
// a buffer of exactly its size, so AddressSanitizer sees any read past it), then looked
// up with keys taken from the input and with fixed keys. Every answer is read whole.
// Nothing may crash, hang or read outside the image; find must agree with the half it
// chooses, and an answer found by both halves must be the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "localisation/messageCatalog.h"
#include "localisation/messageCatalogTesting.h"

namespace {

volatile unsigned char sink;

void touch(std::string_view answer) {
    unsigned char sum = 0;
    for (const char c : answer) sum = static_cast<unsigned char>(sum + static_cast<unsigned char>(c));
    sink = sum;
}

void lookUp(const hostkit::MessageCatalog& catalog, std::string_view key) {
    const std::string_view found = catalog.find(key);
    const std::string_view byHash = hostkit::MessageCatalogTesting::findByHash(catalog, key);
    const std::string_view bySearch = hostkit::MessageCatalogTesting::findByBinarySearch(catalog, key);
    touch(found);
    touch(byHash);
    touch(bySearch);
    if (found.data() != byHash.data() && found.data() != bySearch.data()) std::abort();
    if (!found.empty() && found != byHash && found != bySearch) std::abort();
}

const std::string_view kFixedKeys[] = {
    "",
    "Date:",
    " Time:",
    "Open",
    "Open file",
    "file",
    "files",
    "caf\xE9",
    "menu\x04"
    "Close",
    "Close",
    "wdkmicmnfvkk",
    "a",
    "\xFF\xFF\xFF\xFF",
    std::string_view("x\0y", 3),
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    hostkit::MessageCatalog catalog;
    if (!hostkit::MessageCatalogTesting::loadFromMemory(catalog, data, size)) return 0;

    for (const std::string_view key : kFixedKeys) lookUp(catalog, key);

    // Keys from the input: its NUL-separated pieces (a catalogue's strings among them),
    // the first 64 of them, each at most 256 bytes.
    const char* text = reinterpret_cast<const char*>(data);
    std::size_t start = 0;
    for (int pieces = 0; pieces < 64 && start < size; ++pieces) {
        const void* nul = std::memchr(text + start, '\0', size - start);
        const std::size_t end = nul == nullptr ? size : static_cast<std::size_t>(static_cast<const char*>(nul) - text);
        const std::size_t length = end - start < 256 ? end - start : 256;
        lookUp(catalog, std::string_view(text + start, length));
        start = end + 1;
    }
    return 0;
}
