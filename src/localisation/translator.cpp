#include "localisation/translator.h"

#include <atomic>
#include <cstring>
#include <string_view>
#include <utility>

#include "text/gstringUtil.h"

namespace hostkit {

namespace {

// ASCII only, whatever the runtime's locale.
bool isAsciiLetter(char c) noexcept {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isAsciiLetterOrDigit(char c) noexcept {
    return isAsciiLetter(c) || (c >= '0' && c <= '9');
}

// The process-wide instance once it has been made; constant-initialised.
std::atomic<Translator*> madeTranslator{nullptr};

// Its exit-time release. The object is constant-initialised; its destructor is
// registered when this unit's static initialisation runs, which is after the log's
// priority-101 registration, so it runs before the log's exit function. It releases
// the catalogue and the strings but not the translator itself: a translate arriving
// later (the log's header when the log is re-created at exit) still finds a live
// object, with no catalogue.
struct TranslatorRelease {
    constexpr TranslatorRelease() noexcept = default;
    TranslatorRelease(const TranslatorRelease&) = delete;
    TranslatorRelease& operator=(const TranslatorRelease&) = delete;
    ~TranslatorRelease() {
        if (Translator* translator = madeTranslator.load(std::memory_order_acquire)) translator->release();
    }
};

TranslatorRelease translatorRelease;

}  // namespace

Translator& processTranslator() {
    static Translator* const instance = [] {
        auto* made = new Translator();
        madeTranslator.store(made, std::memory_order_release);
        return made;
    }();
    return *instance;
}

std::string languageOfArgument(const std::string& argument) {
    const std::size_t n = argument.size();
    if (n < 2) return std::string();
    if (n == 2) return argument;
    if (hasMoExtension(argument)) return n >= 5 ? argument.substr(n - 5, 2) : std::string();
    return argument.substr(n - 2, 2);
}

bool Translator::selectCatalog(const std::string& argument) {
    // The new strings first: a failure to copy the argument changes nothing.
    std::string newPath(argument);
    std::string newLanguage = languageOfArgument(argument);  // at most 2 characters: no allocation
    path.swap(newPath);
    language.swap(newLanguage);
    catalog.reset();
    if (!path.empty()) {
        auto candidate = std::make_unique<MessageCatalog>();
        if (candidate->load(path)) catalog = std::move(candidate);
    }
    return catalog != nullptr;
}

std::wstring Translator::translate(const std::string& key, std::uint32_t codePage) const {
    return translate(key.c_str(), key.size(), codePage);
}

std::wstring Translator::translate(const char* key, std::size_t length, std::uint32_t codePage) const {
    const Found found = find(key, length, codePage);
    return toWide(found.text, found.length, found.codePage);
}

Translator::Found Translator::find(const char* key, std::size_t length, std::uint32_t codePage) const noexcept {
    if (length > 0 && catalog) {
        const std::string_view translation = catalog->find(std::string_view(key, length));
        if (translation.empty()) return Found{key, length, kAnsiCodePage};
        // Used in place, where a NUL ends it in the image: up to its first NUL, which is
        // all that is widened. A translation empty up to there is no translation.
        const void* nul = std::memchr(translation.data(), '\0', translation.size());
        const std::size_t end =
            nul == nullptr ? translation.size()
                           : static_cast<std::size_t>(static_cast<const char*>(nul) - translation.data());
        if (end > 0) return Found{translation.data(), end, codePage};
    }
    return Found{key, length, kAnsiCodePage};
}

void Translator::release() noexcept {
    catalog.reset();
    std::string().swap(path);
    std::string().swap(language);
}

std::uint32_t codePageForLanguage(const std::string& language) {
    if (language == "ja") return 932;
    if (language == "ko") return 949;
    if (language == "zh") return 936;
    return 1252;
}

const char* skipContextPrefix(const char* text) {
    if (!isAsciiLetter(text[0])) return text;
    if (text[1] == '|') return text + 2;
    if (!isAsciiLetterOrDigit(text[1])) return text;
    if (text[2] == '|') return text + 3;
    if (isAsciiLetterOrDigit(text[2]) && text[3] == '|') return text + 4;
    return text;
}

std::wstring translate(const char* key) {
    if (key == nullptr) return std::wstring();
    const char* stripped = skipContextPrefix(key);
    const Translator& translator = processTranslator();
    return translator.translate(stripped, std::strlen(stripped), codePageForLanguage(translator.currentLanguage()));
}

std::size_t translate(const char* key, std::uint16_t* out, std::size_t capacity) {
    if (key == nullptr) return toWideInto("", 0, kAnsiCodePage, out, capacity);
    const char* stripped = skipContextPrefix(key);
    const Translator& translator = processTranslator();
    const Translator::Found found = translator.find(stripped, std::strlen(stripped),
                                                    codePageForLanguage(translator.currentLanguage()));
    return toWideInto(found.text, found.length, found.codePage, out, capacity);
}

}  // namespace hostkit
