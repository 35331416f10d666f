#include "localisation/translator.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <new>
#include <string_view>
#include <thread>
#include <utility>

#include "platform/exitWait.h"
#include "platform/lock.h"
#include "platform/madeOnce.h"
#include "text/gstringUtil.h"

namespace hostkit {

namespace {

// ASCII only, whatever the runtime's locale.
bool isAsciiLetter(char c) noexcept { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool isAsciiLetterOrDigit(char c) noexcept { return isAsciiLetter(c) || (c >= '0' && c <= '9'); }

// The process-wide instance (platform/madeOnce.h says why in static storage).
platform::MadeOnce<Translator> madeTranslator;

// Its exit-time release, of the catalogue and the strings but not of the translator
// itself: a translate arriving later still finds a live object, with no catalogue. The
// object is constant-initialised; its destructor is registered by this unit's static
// initialisation. Where that stands in the exit order: log/logStream.cpp.
struct TranslatorRelease {
    constexpr TranslatorRelease() noexcept = default;
    TranslatorRelease(const TranslatorRelease&) = delete;
    TranslatorRelease& operator=(const TranslatorRelease&) = delete;
    ~TranslatorRelease() {
        if (Translator* translator = madeTranslator.ifMade()) translator->releaseAtExit();
    }
};

TranslatorRelease translatorRelease;

}  // namespace

Translator& processTranslator() { return madeTranslator.get(); }

void translatorAfterForkInChild() noexcept {
    if (Translator* translator = madeTranslator.ifMade()) translator->forgetReadersInForkedChild();
}

std::string languageOfArgument(const std::string& argument) {
    const std::size_t n = argument.size();
    if (n < 2) return std::string();
    if (n == 2) return argument;
    if (hasMoExtension(argument)) return n >= 5 ? argument.substr(n - 5, 2) : std::string();
    return argument.substr(n - 2, 2);
}

// A translation's use of the selection: counted from before the selection pointer is
// read until the translation no longer touches the catalogue's image.
class Translator::Reading {
public:
    explicit Reading(const Translator& translator) noexcept : counter(translator.readerCounter()) { enter(counter); }
    ~Reading() { counter.fetch_sub(1); }
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;

private:
    std::atomic<std::uint32_t>& counter;
};

Translator::~Translator() { delete selection.load(); }

void Translator::replaceSelection(Selection* replacement) noexcept {
    // Outside exit the waits last as long as the translations: a selection that gave up
    // would keep the old record for good. At exit they are bounded (see exitWait.h): a
    // thread may have been stopped inside a selection or a translation, and a selection
    // that such a thread may still hold is kept, never freed under it.
    const bool bounded = exiting.load();
    const std::unique_lock<platform::Lock> lock =
        bounded ? platform::lockAtExit(replacing) : std::unique_lock<platform::Lock>(replacing);
    Selection* old = selection.exchange(replacement);
    if (old == nullptr) return;
    // A translation that holds old counted itself before the exchange, and stays counted
    // until it is done with it; one counted in a counter only after that counter was seen
    // empty here reads the selection after the exchange, so it holds the replacement. So
    // old may go once each counter has been seen empty after the exchange. The epoch
    // decides which counter new translations enter: each flip sends them to the other
    // one, so that the counter waited for only drains, whatever the stream of
    // translations. One flip would not do: a translation may read the epoch before a
    // replacement's flip and count itself only after that replacement saw the counter
    // empty. It then holds that replacement's selection, counted in the counter that new
    // translations enter after the next flip, which the next replacement, waiting only
    // for the counter its own flip drains, would not wait for: it would free the
    // selection under the translation.
    for (int flip = 0; flip < 2; ++flip) {
        const std::uint32_t draining = readerEpoch.fetch_xor(1U) & 1U;
        const auto drained = [&] { return readers[draining].count.load() == 0; };
        if (!bounded) {
            while (!drained()) std::this_thread::yield();
        } else if (!platform::waitAtExit(drained)) {
            return;
        }
    }
    delete old;
}

bool Translator::selectCatalog(const std::string& argument) {
    // Everything new is made first: a failure to copy the argument changes nothing, and
    // the old record serves every translation while the file loads.
    std::string newPath(argument);
    std::string newLanguage = languageOfArgument(argument);  // at most 2 characters: no allocation
    std::unique_ptr<Selection> loaded;
    bool outOfMemory = false;
    if (!newPath.empty()) {
        try {
            loaded = std::make_unique<Selection>();
            loaded->codePage = codePageForLanguage(newLanguage);
            if (!loaded->catalog.load(newPath)) loaded.reset();
        } catch (const std::bad_alloc&) {
            loaded.reset();
            outOfMemory = true;
        }
    }
    path.swap(newPath);
    language.swap(newLanguage);
    const bool held = loaded != nullptr;
    replaceSelection(loaded.release());
    if (outOfMemory) throw std::bad_alloc();
    return held;
}

std::wstring Translator::translate(const std::string& key, std::uint32_t codePage) const {
    const Reading reading(*this);
    const Found found = find(TerminatedText(key), codePage);
    return toWide(found.text, found.codePage);
}

std::wstring Translator::translate(TerminatedText key) const {
    const Reading reading(*this);
    const Found found = find(key, std::nullopt);
    return toWide(found.text, found.codePage);
}

std::size_t Translator::translate(TerminatedText key, std::uint16_t* out, std::size_t capacity) const {
    const Reading reading(*this);
    const Found found = find(key, std::nullopt);
    return toWideInto(found.text, found.codePage, out, capacity);
}

// Called with a Reading held: the text found may point into the catalogue's image.
Translator::Found Translator::find(TerminatedText key, std::optional<std::uint32_t> codePage) const noexcept {
    const Selection* held = key.size() > 0 ? selection.load() : nullptr;
    if (held != nullptr) {
        const std::string_view translation = held->catalog.find(std::string_view(key.data(), key.size()));
        if (translation.empty()) return Found{key, kAnsiCodePage};
        // Used in place up to its first NUL, which is all that is widened: a NUL follows
        // the translation in the image, so it is a C string there. A translation empty up
        // to its first NUL is no translation.
        const TerminatedText text(translation.data());
        if (text.size() > 0) return Found{text, codePage.value_or(held->codePage)};
    }
    return Found{key, kAnsiCodePage};
}

std::size_t Translator::translateFound(TerminatedText key, std::uint16_t* out, std::size_t capacity,
                                       bool& found) const {
    const Reading reading(*this);
    const Found text = find(key, std::nullopt);
    // find answers the key itself, or a text inside the catalogue's image.
    found = text.text.data() != key.data();
    return toWideInto(text.text, text.codePage, out, capacity);
}

std::uint32_t Translator::catalogSize() const noexcept {
    const Reading reading(*this);
    const Selection* held = selection.load();
    return held != nullptr ? held->catalog.strings() : 0;
}

std::size_t Translator::catalogKey(std::uint32_t index, char* out, std::size_t capacity) const noexcept {
    const Reading reading(*this);
    const Selection* held = selection.load();
    const std::string_view key = held != nullptr ? held->catalog.originalAt(index) : std::string_view();
    if (out != nullptr && capacity > 0) {
        const std::size_t count = key.size() < capacity ? key.size() : capacity - 1;
        key.copy(out, count);
        out[count] = '\0';
    }
    return key.size();
}

void Translator::release() noexcept {
    replaceSelection(nullptr);
    std::string().swap(path);
    std::string().swap(language);
}

void Translator::releaseAtExit() noexcept {
    exiting.store(true);
    release();
}

void Translator::forgetReadersInForkedChild() noexcept {
    for (ReaderCount& counter : readers) counter.count.store(0);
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
    return processTranslator().translate(TerminatedText(stripped));
}

std::size_t translate(const char* key, std::uint16_t* out, std::size_t capacity) {
    if (key == nullptr) return toWideInto(TerminatedText(""), kAnsiCodePage, out, capacity);
    const char* stripped = skipContextPrefix(key);
    return processTranslator().translate(TerminatedText(stripped), out, capacity);
}

std::size_t translateFound(const char* key, std::uint16_t* out, std::size_t capacity, bool& found) {
    found = false;
    if (key == nullptr) return toWideInto(TerminatedText(""), kAnsiCodePage, out, capacity);
    return processTranslator().translateFound(TerminatedText(skipContextPrefix(key)), out, capacity, found);
}

}  // namespace hostkit
