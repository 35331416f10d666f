#include "localisation/messageCatalog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/platform.h"

namespace hostkit {

namespace {

// strcmp(key, original) for an original whose terminating NUL is at originalLength,
// with possibly an earlier NUL (a plural entry); key holds no NUL.
int compareWithOriginal(std::string_view key, const char* original, std::uint32_t originalLength) noexcept {
    const std::size_t common = key.size() < originalLength ? key.size() : originalLength;
    if (common > 0) {
        // A NUL of the original inside the common part differs from the key's byte
        // there, which is greater, exactly as strcmp sees it.
        const int order = std::memcmp(key.data(), original, common);
        if (order != 0) return order;
    }
    if (key.size() < originalLength) return original[key.size()] == '\0' ? 0 : -1;
    return key.size() == originalLength ? 0 : 1;
}

// GNU's hashpjw in 32 bits over the bytes of text before its first NUL (gettext hashes
// C strings), with the number of those bytes.
inline std::uint32_t hashUpToNul(std::string_view text, std::size_t& length) noexcept {
    // The end first (memchr is quick), so that the hash loop tests nothing but its count.
    const void* nul = text.empty() ? nullptr : std::memchr(text.data(), '\0', text.size());
    length = nul == nullptr ? text.size() : static_cast<std::size_t>(static_cast<const char*>(nul) - text.data());
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::uint32_t hash = 0;
    for (std::size_t i = 0; i < length; ++i) {
        // The byte added after a shift by four, then the four bits shifted into the top
        // folded back into bits 4 to 7 (a no-op when they are 0).
        hash = (hash << 4) + bytes[i];
        const std::uint32_t high = hash & 0xF0000000U;
        hash = (hash ^ high) ^ (high >> 24);
    }
    return hash;
}

struct FileCloser {
    void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};

// The largest file a catalogue's 32-bit offsets and the 32-bit count of bytes read can
// describe; a longer one is not read at all.
constexpr std::int64_t kLongestReadableFile = std::numeric_limits<std::uint32_t>::max();

// Reads the file at path with one allocation of its length: first its leading headSize
// bytes (at most kCatalogHeaderSize), then, only when acceptHead takes them, the rest. A
// head that is refused or cut short by the end of the file costs neither the allocation
// nor the read of the rest: the answer is null, count 0.
template <typename AcceptHead>
std::unique_ptr<char[]> readFileWithHead(const char* path, std::uint32_t& count, std::size_t headSize,
                                         AcceptHead acceptHead) {
    count = 0;
    const std::unique_ptr<std::FILE, FileCloser> file(platform::openRegularFileForReading(path));
    if (!file) return nullptr;
    const std::int64_t length = platform::fileLength(file.get());
    if (length < 0 || length > kLongestReadableFile) return nullptr;
    char head[kCatalogHeaderSize];
    const std::size_t headRead = headSize == 0 ? 0 : std::fread(head, 1, headSize, file.get());
    if (headRead < headSize || !acceptHead(head)) return nullptr;
    // The buffer holds the head even where the file grew after its length was taken.
    const std::size_t bytes = std::max(static_cast<std::size_t>(length), headSize);
    std::unique_ptr<char[]> buffer(new char[bytes]);  // std::bad_alloc closes the file on its way
    if (headSize > 0) std::memcpy(buffer.get(), head, headSize);
    count = static_cast<std::uint32_t>(headSize + std::fread(buffer.get() + headSize, 1, bytes - headSize, file.get()));
    return buffer;
}

}  // namespace

std::uint32_t gettextHash(std::string_view text) noexcept {
    std::size_t length = 0;
    return hashUpToNul(text, length);
}

bool hasMoExtension(const std::string& text) noexcept {
    const std::size_t n = text.size();
    return n >= 3 && text[n - 3] == '.' && (text[n - 2] == 'm' || text[n - 2] == 'M') &&
           (text[n - 1] == 'o' || text[n - 1] == 'O');
}

std::string catalogFileName(const std::string& argument) {
    std::string name(argument);
    if (argument.size() <= 3 || !hasMoExtension(argument)) name += ".mo";
    return name;
}

std::unique_ptr<char[]> readWholeFile(const char* path, std::uint32_t& count) {
    return readFileWithHead(path, count, 0, [](const char*) { return true; });
}

std::unique_ptr<char[]> readCatalogFile(const char* path, std::uint32_t& count) {
    return readFileWithHead(path, count, kCatalogHeaderSize, [](const char* head) {
        return byteSwappedForMagic(CatalogView(head, kCatalogHeaderSize, false).word(0)).has_value();
    });
}

bool MessageCatalog::load(const std::string& path) {
    std::uint32_t count = 0;
    std::unique_ptr<char[]> buffer = readCatalogFile(catalogFileName(path).c_str(), count);
    return adopt(std::move(buffer), count);
}

bool MessageCatalog::adopt(std::unique_ptr<char[]> buffer, std::uint32_t count) noexcept {
    image.reset();
    contents = CatalogView();
    delete originalsFilter.exchange(nullptr, std::memory_order_relaxed);
    if (!buffer || count <= kCatalogHeaderSize) return false;
    const std::optional<bool> byteSwapped = byteSwappedForMagic(CatalogView(buffer.get(), count, false).word(0));
    if (!byteSwapped) return false;

    image = std::move(buffer);
    contents = CatalogView(image.get(), count, *byteSwapped);
    hashTableDistrusted.store(false, std::memory_order_relaxed);
    stringCount = contents.stringCount();
    originalsOffset = contents.originalsOffset();
    translationsOffset = contents.translationsOffset();
    hashSize = contents.hashSize();
    hashOffset = contents.hashOffset();
    return true;
}

std::string_view MessageCatalog::translationAt(std::uint32_t index) const noexcept {
    return contents.descriptorAt(translationsOffset, index).value_or(std::string_view());
}

std::string_view MessageCatalog::originalAt(std::uint32_t index) const noexcept {
    if (!image || index >= stringCount) return {};
    const std::string_view original = contents.descriptorAt(originalsOffset, index).value_or(std::string_view());
    return original.substr(0, original.find('\0'));
}

bool MessageCatalog::hashTableServes() const noexcept {
    return hashSize > 2 && contents.contains(hashOffset, 4 * std::uint64_t{hashSize});
}

std::string_view MessageCatalog::find(std::string_view key) const noexcept {
    if (!image) return {};
    // The hashing table serves when GNU would use it, it lies wholly in the image and it
    // has not run longer than any table msgfmt writes; otherwise (S <= 2, a table past
    // the end, a hostile one) the sorted originals do.
    if (hashTableServes() && !hashTableDistrusted.load(std::memory_order_relaxed)) {
        if (const std::optional<std::string_view> found = probe(key)) return *found;
        distrustHashTable();
    }
    // The filter, where a given-up table made one, answers most misses without the binary
    // search; every key it lets through gets the binary search's answer, so the answers
    // are the binary search's alone.
    if (const OriginalsFilter* filter = originalsFilter.load(std::memory_order_acquire)) {
        if (!filter->mayHold(gettextHash(key))) return {};
    }
    return findByBinarySearch(key);
}

void MessageCatalog::distrustHashTable() const noexcept {
    bool trusted = false;
    if (!hashTableDistrusted.compare_exchange_strong(trusted, true, std::memory_order_relaxed)) return;
    originalsFilter.store(OriginalsFilter::build(contents, originalsOffset, stringCount).release(),
                          std::memory_order_release);
}

// The hashing-table search, on a table of hashSize > 2 slots that lies in the image.
std::optional<std::string_view> MessageCatalog::probe(std::string_view key) const noexcept {
    std::size_t keyLength = 0;
    const std::uint32_t hash = hashUpToNul(key, keyLength);
    key = key.substr(0, keyLength);

    const std::uint32_t step = 1 + hash % (hashSize - 2);
    std::uint32_t slot = hash % hashSize;
    // At most min(S, N) probes for N strings. In a well-formed table every string has
    // exactly one slot, so the distinct slots of one probe sequence name at most N
    // strings: once N slots have been compared, every string the key could be has been
    // seen (or the sequence met an empty slot earlier), and further probes can only
    // revisit slots. A hostile table whose slots all name one string therefore costs N
    // probes, not S, and a table without an empty slot (or a step that cycles early)
    // ends the search instead of looping. And never more than kLongestProbe: a table
    // whose strings all have slots of their own but no slot empty (slot i naming string
    // i) would otherwise cost N probes for every key it lacks. The caller then asks the
    // binary search.
    const std::uint32_t sequence = hashSize < stringCount ? hashSize : stringCount;
    const bool capped = sequence > kLongestProbe;
    for (std::uint32_t probes = capped ? kLongestProbe : sequence; probes != 0; --probes) {
        const std::uint32_t entry = contents.word(hashOffset + 4 * std::uint64_t{slot});
        if (entry == 0) return std::string_view();
        const std::uint32_t index = entry - 1;
        if (index < stringCount) {
            // The original up to its first NUL equals the key: it is at least as long (the
            // cheapest test, first), lies in the image with its terminator, and a NUL
            // follows the key's bytes.
            const std::uint64_t position = CatalogView::descriptorPosition(originalsOffset, index);
            if (contents.contains(position, CatalogView::kDescriptorSize)) {
                const StringDescriptor described = contents.descriptor(position);
                if (described.length >= keyLength && contents.terminatedInImage(described)) {
                    const char* original = contents.data() + described.offset;
                    if (original[keyLength] == '\0' &&
                        (keyLength == 0 || std::memcmp(original, key.data(), keyLength) == 0)) {
                        return translationAt(index);
                    }
                }
            }
        }
        // A slot naming no usable original is passed over like one that does not match.
        slot = slot >= hashSize - step ? slot - (hashSize - step) : slot + step;
    }
    if (capped) return std::nullopt;
    return std::string_view();
}

std::string_view MessageCatalog::findByBinarySearch(std::string_view key) const noexcept {
    if (!image) return {};
    if (const void* nul = std::memchr(key.data(), '\0', key.size())) {
        key = key.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - key.data()));
    }
    std::uint32_t bottom = 0;
    std::uint32_t top = stringCount;
    while (bottom < top) {
        const std::uint32_t middle = bottom + (top - bottom) / 2;
        const std::optional<std::string_view> original = contents.descriptorAt(originalsOffset, middle);
        // The search cannot go on past an original it cannot read.
        if (!original) return {};
        const int order = compareWithOriginal(key, original->data(), static_cast<std::uint32_t>(original->size()));
        if (order < 0) {
            top = middle;
        } else if (order > 0) {
            bottom = middle + 1;
        } else {
            return translationAt(middle);
        }
    }
    return {};
}

}  // namespace hostkit
