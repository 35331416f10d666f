#include "catalogCheck.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "charsetCodePage.h"
#include "localisation/catalogView.h"
#include "localisation/messageCatalog.h"
#include "localisation/translator.h"
#include "platform/nativeFiles.h"
#include "quotedText.h"

namespace hostkit {

namespace {

constexpr std::uint64_t kDescriptorSize = CatalogView::kDescriptorSize;

std::string hex(std::uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

std::string counted(std::uint64_t count, const char* noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

// A string the descriptors point to, when it lies wholly in the file with its NUL.
struct CatalogString {
    std::uint64_t descriptor = 0;
    bool valid = false;
    std::uint32_t length = 0;  // from the descriptor, plural forms included
    std::string text;          // up to the first NUL: what the lookup compares
    std::string bytes;         // all length bytes: what the lookup answers for a translation
};

class Checker {
public:
    Checker(const unsigned char* bytes, std::size_t size, const std::string& fileName, CatalogCheck& result)
        : image_(reinterpret_cast<const char*>(bytes), size, false), fileName_(fileName), result_(result) {}

    void run();

private:
    void problem(const char* kind, std::uint64_t offset, std::string where, std::string what) {
        result_.problems.push_back({std::move(where), std::move(what), kind, offset});
    }

    // A file the library does not accept; a catalogue's source is named as such.
    void notACatalogue(const char* kind, std::string what) {
        if (!looksLikeSource()) return problem(kind, 0, "offset 0", std::move(what));
        problem("source-file", 0, "offset 0",
                what + "; this is a catalogue's source (.po): compile it with msgfmt, e.g. msgfmt -o en.mo en.po");
    }

    std::string fileSize() const {
        return "the file (" + hex(image_.size()) + ", " + counted(image_.size(), "byte") + ")";
    }
    bool tableFits(const char* name, std::uint64_t offset, std::uint64_t count, std::uint64_t entrySize,
                   const char* entryNoun);
    std::vector<CatalogString> readStrings(const char* kind, std::uint32_t table);
    void checkOrder();
    void checkHashTable(std::uint64_t table);
    void checkHashChains(std::uint64_t table);
    void checkReachable();
    void checkCharset();
    void checkUtf8Keys();
    bool looksLikeSource() const;

    // The byte at offset, which image_.contains(offset, 1) must allow.
    unsigned char byte(std::uint64_t offset) const { return static_cast<unsigned char>(image_.data()[offset]); }

    CatalogView image_;
    const std::string& fileName_;
    CatalogCheck& result_;
    std::uint32_t count_ = 0;
    std::vector<CatalogString> originals_;
    std::vector<CatalogString> translations_;
};

void Checker::run() {
    const std::uint64_t size = image_.size();
    if (size <= kCatalogHeaderSize) {
        notACatalogue("size", "the file has " + counted(size, "byte") +
                                  "; the library accepts a catalogue of more than 28 bytes only");
        return;
    }
    const std::uint32_t magic = image_.word(0);
    const std::optional<bool> byteSwapped = byteSwappedForMagic(magic);
    if (!byteSwapped) {
        notACatalogue("magic", "magic number " + hex(magic) + " is neither 0x950412de nor 0xde120495: not a catalogue");
        return;
    }
    image_ = CatalogView(image_.data(), size, *byteSwapped);

    CatalogHeader header;
    header.bigEndian = image_.byteSwapped();
    header.revision = image_.revision();
    header.stringCount = count_ = image_.stringCount();
    header.hashSize = image_.hashSize();
    result_.header = header;

    originals_ = readStrings("original", image_.originalsOffset());
    translations_ = readStrings("translation", image_.translationsOffset());
    checkOrder();
    if (header.hashSize != 0) checkHashTable(image_.hashOffset());
    checkReachable();
    checkCharset();
    checkUtf8Keys();
}

// A gettext source: the name ends in ".po" or ".pot", or the text opens with a comment,
// msgid or msgctxt (after a UTF-8 byte order mark or blank lines).
bool Checker::looksLikeSource() const {
    const auto endsWith = [&](const char* suffix) {
        const std::size_t length = std::strlen(suffix);
        if (fileName_.size() < length) return false;
        for (std::size_t i = 0; i < length; ++i) {
            const char c = fileName_[fileName_.size() - length + i];
            if (std::tolower(static_cast<unsigned char>(c)) != suffix[i]) return false;
        }
        return true;
    };
    if (endsWith(".po") || endsWith(".pot")) return true;
    std::uint64_t at = 0;
    if (image_.contains(0, 3) && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) at = 3;
    while (image_.contains(at, 1) && std::isspace(byte(at))) ++at;
    for (const char* opening : {"#", "msgid ", "msgctxt "}) {
        const std::size_t length = std::strlen(opening);
        if (image_.contains(at, length) && std::memcmp(image_.data() + at, opening, length) == 0) return true;
    }
    return false;
}

bool Checker::tableFits(const char* name, std::uint64_t offset, std::uint64_t count, std::uint64_t entrySize,
                        const char* entryNoun) {
    if (image_.contains(offset, count * entrySize)) return true;
    problem(
        "table", offset, std::string(name) + " at " + hex(offset),
        counted(count, entryNoun) + " of " + std::to_string(entrySize) + " bytes run past the end of " + fileSize());
    return false;
}

std::vector<CatalogString> Checker::readStrings(const char* kind, std::uint32_t table) {
    std::vector<CatalogString> strings;
    const std::string tableName = std::string("table of ") + kind + "s";
    tableFits(tableName.c_str(), table, count_, kDescriptorSize, "descriptor");
    // Descriptors that lie in the file are checked even when the table runs past its end.
    for (std::uint64_t i = 0; i < count_; ++i) {
        const std::uint64_t descriptor = CatalogView::descriptorPosition(table, i);
        if (!image_.contains(descriptor, kDescriptorSize)) break;
        CatalogString string;
        string.descriptor = descriptor;
        const StringDescriptor described = image_.descriptor(descriptor);
        string.length = described.length;
        const std::string where =
            std::string(kind) + " " + std::to_string(i) + " (descriptor at " + hex(descriptor) + ")";
        const std::string what = "string at " + hex(described.offset) + " of " + counted(string.length, "byte");
        switch (image_.placement(described)) {
            case StringPlacement::pastTheEnd:
                problem("string", descriptor, where, what + " runs past the end of " + fileSize());
                break;
            case StringPlacement::noTerminator: problem("nul", descriptor, where, what + " has no NUL after it"); break;
            case StringPlacement::inImage: {
                const std::string_view bytes = *image_.stringOf(described);
                string.valid = true;
                string.text = std::string(bytes.substr(0, bytes.find('\0')));
                string.bytes = std::string(bytes);
                break;
            }
        }
        strings.push_back(std::move(string));
    }
    return strings;
}

void Checker::checkOrder() {
    for (std::size_t i = 1; i < originals_.size(); ++i) {
        const CatalogString& before = originals_[i - 1];
        const CatalogString& here = originals_[i];
        if (!before.valid || !here.valid) continue;
        const int order = std::strcmp(before.text.c_str(), here.text.c_str());
        if (order < 0) continue;
        const std::string where = "original " + std::to_string(i);
        if (order == 0) {
            problem("duplicate", here.descriptor, where,
                    quotedText(here.text) + " repeats original " + std::to_string(i - 1) +
                        ": the lookup finds only one of them");
        } else {
            problem("order", here.descriptor, where,
                    quotedText(here.text) + " sorts before original " + std::to_string(i - 1) + " " +
                        quotedText(before.text) + " in strcmp order: the binary search misses entries");
        }
    }
}

// Problems of one kind beyond this many are summed up in one line: a hostile table can
// hold millions of faulty slots.
constexpr std::size_t kListedPerKind = 10;

void Checker::checkHashTable(std::uint64_t table) {
    const std::uint32_t size = result_.header->hashSize;
    if (!tableFits("hash table", table, size, 4, "slot")) return;
    // One pass over the slots: those out of range, and how many name each entry.
    // Entries whose descriptor lies outside the file are not counted: count_ comes from
    // the header, and only the file bounds the memory this takes.
    std::vector<std::uint32_t> naming(originals_.size(), 0);
    std::uint64_t outOfRange = 0;
    std::uint64_t used = 0;
    for (std::uint32_t k = 0; k < size; ++k) {
        const std::uint64_t at = table + 4ULL * k;
        const std::uint32_t entry = image_.word(at);
        if (entry == 0) continue;
        ++used;
        if (entry - 1 < count_) {
            if (entry - 1 < naming.size()) ++naming[entry - 1];
        } else if (++outOfRange <= kListedPerKind) {
            problem("hash-slot", at, "hash slot " + std::to_string(k) + " (at " + hex(at) + ")",
                    "entry " + std::to_string(entry) + " is out of range: the file has " + counted(count_, "string") +
                        " (entries count from 1)");
        }
    }
    if (outOfRange > kListedPerKind) {
        problem("hash-slot", table, "hash table at " + hex(table),
                counted(outOfRange - kListedPerKind, "more slot") + " name entries out of range");
    }
    std::uint64_t shared = 0;
    for (std::size_t i = 0; i < naming.size(); ++i) {
        if (naming[i] <= 1 || ++shared > kListedPerKind) continue;
        problem("hash-shared", originals_[i].descriptor, "original " + std::to_string(i),
                "is named by " + counted(naming[i], "hash slot") + ": msgfmt names each entry once");
    }
    if (shared > kListedPerKind) {
        problem("hash-shared", table, "hash table at " + hex(table),
                counted(shared - kListedPerKind, "more entry") + " named by more than one slot");
    }
    if (used > count_) {
        problem("hash-full", table, "hash table at " + hex(table),
                counted(used, "slot") + " are in use, more than the file's " + counted(count_, "string") +
                    ": a key the catalogue lacks is searched for through all of them");
    }
    // The library searches a table of more than 2 slots, and nothing else, for every key
    // it is given: each entry must be found there by the library's own search.
    if (size > 2) checkHashChains(table);
}

// Walks each entry's chain of slots as the library's search does, at most as many
// probes as the file has strings (no well-formed table needs more), and all walks
// together at most a few times the size of the file: beyond that the table is hostile,
// and that is reported once instead of walking on (which could take the square of the
// file's size).
void Checker::checkHashChains(std::uint64_t table) {
    const std::uint32_t size = result_.header->hashSize;
    const std::uint64_t budget = 8 * (std::uint64_t{count_} + size) + 1024;
    std::uint64_t spent = 0;
    std::uint64_t missed = 0;
    for (std::size_t i = 0; i < originals_.size() && i < translations_.size(); ++i) {
        const CatalogString& original = originals_[i];
        if (!original.valid || original.text.empty() || !translations_[i].valid) continue;
        const std::uint32_t hash = gettextHash(original.text);
        const std::uint32_t step = 1 + hash % (size - 2);
        std::uint32_t slot = hash % size;
        bool found = false;
        for (std::uint32_t probes = std::min(size, count_); probes != 0 && spent <= budget; --probes, ++spent) {
            const std::uint32_t entry = image_.word(table + 4ULL * slot);
            if (entry == 0) break;
            const std::uint32_t index = entry - 1;
            if (index < originals_.size() && originals_[index].valid && originals_[index].text == original.text) {
                // The search stops at the first original that equals the key.
                found = index < translations_.size() && translations_[index].valid &&
                        translations_[index].bytes == translations_[i].bytes;
                break;
            }
            slot = slot >= size - step ? slot - (size - step) : slot + step;
        }
        if (spent > budget) {
            problem("hash-chains", table, "hash table at " + hex(table),
                    "its chains are longer than any table msgfmt writes: more than " + std::to_string(budget) +
                        " probes for the first " + counted(i, "original") + "; the rest were not searched");
            break;
        }
        if (!found && ++missed <= kListedPerKind) {
            problem("hash-miss", original.descriptor, "original " + std::to_string(i),
                    quotedText(original.text) + ": the hash search does not find it");
        }
    }
    if (missed > kListedPerKind) {
        problem("hash-miss", table, "hash table at " + hex(table),
                counted(missed - kListedPerKind, "more original") + " the hash search does not find");
    }
}

// Neither entry is found by the key a program would write for it; each is found only by
// a key that nobody means to write, which the message names.
void Checker::checkReachable() {
    for (std::size_t i = 0; i < originals_.size(); ++i) {
        const CatalogString& original = originals_[i];
        if (!original.valid) continue;
        const std::string where = "original " + std::to_string(i);
        const std::size_t separator = original.text.find('\x04');
        if (separator != std::string::npos) {
            problem("context", original.descriptor, where,
                    quotedText(original.text) + " has a context (msgctxt), which the library never asks for: a key " +
                        quotedText(original.text.substr(separator + 1)) +
                        " does not reach it, only a key holding the context and its separator byte 0x04 as well");
        } else if (skipContextPrefix(original.text.c_str()) != original.text.c_str()) {
            problem(
                "context-tag", original.descriptor, where,
                quotedText(original.text) +
                    " begins with a context tag, which the library removes from every key before the lookup: a key " +
                    quotedText(original.text) + " does not reach it, only one with a second tag before it (" +
                    quotedText("x|" + original.text) + ")");
        }
    }
}

void Checker::checkCharset() {
    // The language and its code page by the translator's rule, from the name alone.
    const std::string language = languageOfArgument(fileName_);
    const std::uint32_t codePage = codePageForLanguage(language);
    for (std::size_t i = 0; i < originals_.size() && i < translations_.size(); ++i) {
        if (!originals_[i].valid || !originals_[i].text.empty() || !translations_[i].valid) continue;
        const std::string charset = charsetOfHeaderEntry(translations_[i].text);
        if (charset.empty()) return;
        const std::string widenedWith = "the library widens the translations of this file with code page " +
                                        std::to_string(codePage) +
                                        (language.empty() ? " (its name gives no language)"
                                                          : " (language " + quotedText(language) + " from its name)");
        const std::string where = "header entry (translation " + std::to_string(i) + ")";
        const std::uint64_t at = translations_[i].descriptor;
        const auto charsetCodePage = codePageOfCharset(charset);
        if (!charsetCodePage) {
            problem("charset", at, where,
                    "charset " + quotedText(charset) + " is no code page the library knows; " + widenedWith);
        } else if (!charsetFitsCodePage(*charsetCodePage, codePage)) {
            problem("charset", at, where,
                    "charset " + quotedText(charset) + " is code page " + std::to_string(*charsetCodePage) + ", but " +
                        widenedWith);
        }
        return;
    }
}

// Keys reach the library in the system code page, never in UTF-8: in a catalogue
// whose charset is UTF-8 an original with bytes beyond ASCII is found only by a key that
// spells its UTF-8 bytes in the system code page, which no program means to write.
void Checker::checkUtf8Keys() {
    std::string charset;
    for (std::size_t i = 0; i < originals_.size() && i < translations_.size(); ++i) {
        if (originals_[i].valid && originals_[i].text.empty() && translations_[i].valid) {
            charset = charsetOfHeaderEntry(translations_[i].text);
            break;
        }
    }
    if (codePageOfCharset(charset) != std::optional<std::uint32_t>(65001)) return;
    std::uint64_t found = 0;
    for (std::size_t i = 0; i < originals_.size(); ++i) {
        const CatalogString& original = originals_[i];
        if (!original.valid) continue;
        const bool ascii = std::all_of(original.text.begin(), original.text.end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        if (ascii || ++found > kListedPerKind) continue;
        problem("utf8-key", original.descriptor, "original " + std::to_string(i),
                quotedText(original.text) +
                    " holds bytes beyond ASCII in a catalogue whose charset is UTF-8: keys arrive in the system "
                    "code page, so the key a program writes for it does not reach it, only its UTF-8 bytes read "
                    "as that code page (keep msgids ASCII)");
    }
    if (found > kListedPerKind) {
        problem("utf8-key", 0, "originals", counted(found - kListedPerKind, "more original") + " beyond ASCII");
    }
}

// Why path cannot be read as a catalogue, or empty when it can be tried.
std::string unreadableReason(const std::filesystem::path& path) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (status.type() == std::filesystem::file_type::not_found) return "no such file";
    if (error) return error.message();
    if (std::filesystem::is_directory(status)) return "is a directory";
    if (!std::filesystem::is_regular_file(status)) return "is not a regular file";
    const auto size = std::filesystem::file_size(path, error);
    if (!error && size > std::numeric_limits<std::uint32_t>::max()) {
        return "has " + std::to_string(size) + " bytes, more than the library reads (4 GiB)";
    }
    return std::string();
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The whole file, read as the library reads a catalogue (a regular file, its length,
// one read), but opened by its exact name, which the library's narrow names may not
// spell.
bool readCatalogFile(const platform::NativePath& path, std::vector<unsigned char>& bytes) {
    const std::unique_ptr<std::FILE, FileCloser> file(platform::openRegularNativeFileForReading(path));
    if (!file) return false;
    const std::int64_t length = platform::fileLength(file.get());
    if (length < 0 || length > static_cast<std::int64_t>(std::numeric_limits<std::uint32_t>::max())) return false;
    bytes.resize(static_cast<std::size_t>(length));
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
    return true;
}

}  // namespace

CatalogCheck checkCatalogImage(const unsigned char* bytes, std::size_t size, const std::string& fileName) {
    CatalogCheck result;
    Checker(bytes, size, fileName, result).run();
    return result;
}

CatalogCheck checkCatalogFile(const std::string& path) {
    CatalogCheck result;
    const platform::NativePath native = platform::nativePathOfName(path);
    result.readError = unreadableReason(std::filesystem::path(native));
    if (!result.readError.empty()) return result;
    std::vector<unsigned char> bytes;
    errno = 0;
    if (!readCatalogFile(native, bytes)) {
        const int error = errno;
        result.readError = "cannot be read";
        if (error != 0) result.readError += ": " + std::generic_category().message(error);
        return result;
    }
    return checkCatalogImage(bytes.data(), bytes.size(), path);
}

}  // namespace hostkit
