// The process-wide translator: message keys to wide text for display.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "localisation/messageCatalog.h"
#include "platform/lock.h"
#include "text/terminatedText.h"

namespace hostkit {

class Translator {
public:
    Translator() noexcept = default;
    Translator(const Translator&) = delete;
    Translator& operator=(const Translator&) = delete;
    ~Translator();

    // Replaces path, language and the catalogue: path becomes the argument, language
    // the code the argument gives (languageOfArgument), and a non-empty argument is
    // loaded as a catalogue (".mo" added where missing). Answers whether a catalogue is
    // held afterwards; a failed selection holds none. Throws only std::bad_alloc, and
    // then holds no catalogue. The file is loaded before anything changes, and the
    // catalogue and the code page of its language are then published together, as one
    // record, in one step: a translation meanwhile finds the old record or the new one,
    // never none, finishes on the record it started with, which is freed only after it,
    // and never pairs one selection's catalogue with another's code page. The selection
    // waits for those translations however long they take; only at exit (after
    // releaseAtExit) is the wait bounded. path and language are not guarded, so a
    // selection must not overlap another selection or a reader of them.
    bool selectCatalog(const std::string& argument);

    // The translation of key (context prefix already removed) by the current selection:
    // as translate(key, codePage) with the code page of the language that selected the
    // catalogue, taken from the same record as the catalogue. Thread-safe against other
    // translations, a selection and the release.
    std::wstring translate(TerminatedText key) const;

    // The same into the caller's buffer of UTF-16 units, with toWideInto's convention.
    std::size_t translate(TerminatedText key, std::uint16_t* out, std::size_t capacity) const;

    // The translation of key (context prefix already removed): empty for an empty key;
    // the catalogue's non-empty translation widened in codePage; otherwise the key
    // widened in the system ANSI code page (0). Thread-safe against other translations,
    // a selection and the release. The library translates with the selection's own code
    // page (translate(key)); this form is the tests' seam, which widens in a code page of
    // their choosing, also one no selection's language gives.
    std::wstring translate(const std::string& key, std::uint32_t codePage) const;

    // As translate(key, out, capacity), and found tells whether the catalogue gave the
    // text: true for a translation, also one equal to its key; false for the key itself.
    std::size_t translateFound(TerminatedText key, std::uint16_t* out, std::size_t capacity, bool& found) const;

    // The number of originals in the current catalogue (0 without one), and the original at
    // index copied into the caller's buffer with the C interface's convention (empty past
    // the end).
    // Both read the selection of the moment, thread-safe like translate.
    std::uint32_t catalogSize() const noexcept;
    std::size_t catalogKey(std::uint32_t index, char* out, std::size_t capacity) const noexcept;

    // Drops the catalogue and empties both strings, releasing their memory: the
    // translator then answers as one that never had a selection. Waits for translations
    // that still read the catalogue before it frees it.
    void release() noexcept;

    // The release at exit: from now on every wait for translations is bounded (see
    // platform/exitWait.h), since the system may have ended a thread inside one.
    void releaseAtExit() noexcept;

    // In the child of a fork, where only the forking thread goes on: no translation of
    // another thread is still counted. (Its lock is made anew with every other lock.)
    void forgetReadersInForkedChild() noexcept;

    const MessageCatalog* currentCatalog() const noexcept {
        const Selection* held = selection.load();
        return held != nullptr ? &held->catalog : nullptr;
    }
    const std::string& currentPath() const noexcept { return path; }
    const std::string& currentLanguage() const noexcept { return language; }

private:
    class Reading;
    friend class TranslatorTesting;

    // What a successful selection publishes, in one piece: the loaded catalogue and the
    // code page its translations are widened in. Never changed once published.
    struct Selection {
        MessageCatalog catalog;
        std::uint32_t codePage = 0;
    };

    // What translate widens: narrow text terminated in place and the code page to
    // widen it in.
    struct Found {
        TerminatedText text;
        std::uint32_t codePage;
    };

    // The catalogue's translation up to its first NUL when that is not empty (in
    // codePage, or the selection's own when there is none), otherwise the key (in the
    // system ANSI code page, 0). Points into the catalogue or at key; no allocation. Only
    // while a Reading is held.
    Found find(TerminatedText key, std::optional<std::uint32_t> codePage) const noexcept;

    // Puts replacement in place of the selection and frees the old one once no
    // translation that may have seen it is still running.
    void replaceSelection(Selection* replacement) noexcept;

    // The two steps of a translation's entry, apart so that a test can stop a reader
    // between them: the counter the epoch names, and the count in it.
    std::atomic<std::uint32_t>& readerCounter() const noexcept { return readers[readerEpoch.load() & 1U].count; }
    static void enter(std::atomic<std::uint32_t>& counter) noexcept { counter.fetch_add(1); }

    // Translations count themselves in readers[readerEpoch] while they use the catalogue.
    // A replacement flips the epoch twice and each time waits for the counter that new
    // translations no longer enter to drain: a stream of translations never keeps it
    // waiting, and every translation that could have seen the old catalogue has ended
    // (why one flip would not do: replaceSelection). Selections replace the record while
    // translations run (a host's selection, the tool's --catalog), not only at exit, so
    // the counters are needed.
    struct alignas(64) ReaderCount {
        std::atomic<std::uint32_t> count{0};
    };
    mutable ReaderCount readers[2];
    std::atomic<std::uint32_t> readerEpoch{0};

    std::atomic<Selection*> selection{nullptr};  // owned; held only when its catalogue loaded
    platform::OwnedLock replacing;               // one replacement at a time
    std::atomic<bool> exiting{false};            // waits are bounded from now on
    std::string path;                            // the last selection's argument
    std::string language;                        // empty or two characters
};

// The process-wide translator. It is made on first use and never destroyed, so it can
// be reached at any time, also from other exit-time code; at exit its catalogue and
// strings are released, before the error log closes (the whole exit order is stated in
// log/logStream.cpp).
Translator& processTranslator();

// In the child of a fork: the process-wide translator, if made, forgets the translations
// of the threads that did not go on (Translator::forgetReadersInForkedChild).
void translatorAfterForkInChild() noexcept;

// The language code of a selection argument: the argument itself when it has 2
// characters; empty with 0 or 1; with 3 or more the two characters before a final
// "." + m/M + o/O, or the last two when there is no such extension. An argument of 3
// or 4 characters ending in the extension gives the empty text.
std::string languageOfArgument(const std::string& argument);

// The code page of translated text: "ja" 932, "ko" 949, "zh" 936, anything else 1252
// (exact, case-sensitive).
std::uint32_t codePageForLanguage(const std::string& language);

// Just behind a leading context tag and its "|" (an ASCII letter, then at most two
// ASCII letters or digits), or text itself when it has none. text is NUL-terminated.
const char* skipContextPrefix(const char* text);

// The translation of a NUL-terminated key (or null) by the process-wide translator,
// after its context prefix; translated text in the code page of the language.
std::wstring translate(const char* key);

// The same into the caller's buffer of UTF-16 units, with toWideInto's convention:
// widened straight into out when it fits; answers the whole length.
std::size_t translate(const char* key, std::uint16_t* out, std::size_t capacity);

// The same, and whether the catalogue gave the text (Translator::translateFound).
std::size_t translateFound(const char* key, std::uint16_t* out, std::size_t capacity, bool& found);

}  // namespace hostkit
