// hostkit translate: keys through the library's translator, as the host translates them.
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "host/entry.h"
#include "localisation/messageCatalog.h"
#include "localisation/translator.h"
#include "platform/nativeFiles.h"
#include "platform/processStart.h"
#include "platform/standardStreams.h"
#include "quotedText.h"
#include "text/gstringUtil.h"
#include "toolCommand.h"
#include "toolCommands.h"

namespace hostkit {

namespace {

// Turns message keys into translated lines on the output stream, taking the keys from the
// operands, from a file or standard input, or from both. runTranslate checks the operands and
// opens the key source before it touches the translator, so a bad command line or an unreadable
// keys file ends the run with nothing translated. It then gets a catalogue selected on the
// process-wide translator, and both key sources go through printTranslation, operands first. The
// order matters because selecting a catalogue may change the current directory, against which a
// relative keys path is resolved.
constexpr const char* kHelp =
    "usage: hostkit translate [--catalog PATH] [--keys FILE] KEY...\n"
    "\n"
    "Prints the translation of each KEY as UTF-8, one per line, from en.mo in the current\n"
    "directory as the host loads it, or from the catalogue PATH (\".mo\" is added when the\n"
    "name lacks it). A key may be led by a context tag such as \"m|\": quote it, the shell\n"
    "reads | as a pipe. Keys on the command line are ASCII (the library reads keys in the\n"
    "system code page, and a command line may hold another encoding).\n"
    "\n"
    "  --catalog PATH  the catalogue to select instead of en.mo\n"
    "  --keys FILE     also translates the keys in FILE (\"-\": standard input), one per\n"
    "                  line, read as bytes in the system code page (a CR before the line\n"
    "                  end is dropped): every key the host can use can be tried\n"
    "\n"
    "Exit status: 0 success, 1 the catalogue or FILE cannot be read, 2 bad usage.\n"
    "\n"
    "Example: hostkit translate 'm|Open' Resume\n";

// Returns the exit status as well as writing the message, so a caller can report and leave in one
// return statement.
int usage(std::ostream& err, const std::string& message) {
    err << "hostkit: translate: " << message << "\nusage: hostkit translate [--catalog PATH] [--keys FILE] KEY...\n"
        << "Run \"hostkit help translate\" for more.\n";
    return kExitUsage;
}

// The first byte above 0x7F in key and its position, or npos.
std::size_t firstNonAsciiByte(const std::string& key) {
    for (std::size_t i = 0; i < key.size(); ++i) {
        // The cast is needed where char is signed: the byte 0xE9 would compare as -23 and pass for
        // ASCII.
        if (static_cast<unsigned char>(key[i]) > 0x7F) return i;
    }
    return std::string::npos;
}

void printTranslation(std::ostream& out, const std::string& key) {
    out << toNarrow(translate(key.c_str()), kUtf8CodePage) << '\n';
}

// Lets one unique_ptr hold either an opened file or standard input, which belongs to the process
// and must stay open. unique_ptr does not call this for a null pointer.
struct FileCloser {
    void operator()(std::FILE* file) const {
        if (file != platform::standardInput()) std::fclose(file);
    }
};

// Translates every line of file; false when it could not be read to its end.
bool translateLines(std::FILE* file, std::ostream& out) {
    std::string key;
    bool pending = false;
    // c stays an int so that the byte 0xFF, a valid key byte, is not mistaken for EOF.
    for (int c = std::getc(file); c != EOF; c = std::getc(file)) {
        if (c != '\n') {
            key.push_back(static_cast<char>(c));
            pending = true;
            continue;
        }
        // Drops a single CR: "Open\r\n" gives the key "Open", while "Open\r\r\n" keeps one CR. An
        // empty line is still translated, as the empty key, so output stays in step with input.
        if (!key.empty() && key.back() == '\r') key.pop_back();
        printTranslation(out, key);
        key.clear();
        pending = false;
    }
    // A last line without a line end is a key too. After a final '\n' pending is false, so no
    // extra empty key is printed.
    if (pending) {
        if (!key.empty() && key.back() == '\r') key.pop_back();
        printTranslation(out, key);
    }
    // getc answers EOF both at the end and on a read error; only ferror tells them apart. Keys
    // read before an error have already been printed.
    return std::ferror(file) == 0;
}

// Selects the catalogue the command line names. The library takes narrow names, in the
// ANSI code page on Windows: a name that code page cannot spell is reached from its
// folder, made the current directory, by a file name it can spell.
bool selectCatalogByName(Translator& translator, const std::string& name) {
    const platform::NativePath path = platform::nativePathOfName(name);
    std::string narrow;
    if (platform::narrowPathOf(path, narrow)) return translator.selectCatalog(narrow);
    const std::filesystem::path native(path);
    // The file name is tested before the directory changes, so a name that cannot be spelled
    // leaves the current directory as it was.
    if (!platform::narrowPathOf(native.filename().native(), narrow)) return false;
    std::error_code error;
    // The change lasts for the rest of the process. The error_code overload reports failure
    // without throwing, and with no parent path error stays clear.
    if (native.has_parent_path()) std::filesystem::current_path(native.parent_path(), error);
    return !error && translator.selectCatalog(narrow);
}

int runTranslate(const CommandLine& line, std::ostream& out, std::ostream& err) {
    const bool keysFile = line.has("--keys");
    // --keys alone is enough, even if its file turns out to be empty: then nothing is printed and
    // the run succeeds.
    if (line.operands.empty() && !keysFile) return usage(err, "no KEY given");
    for (const std::string& key : line.operands) {
        // Positions count bytes from 0: a key of 'a' followed by 0xC3 0xA9 is reported as byte
        // 0xC3 at position 1.
        const std::size_t at = firstNonAsciiByte(key);
        if (at == std::string::npos) continue;
        char byte[8];
        std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned char>(key[at]));
        return usage(err, "the key " + quotedText(key) + " has the byte " + byte + " at position " +
                              std::to_string(at) +
                              "; message keys are ASCII (the library reads them in the system code page, "
                              "the command line may hold another encoding; --keys FILE reads any bytes)");
    }
    // Stays null without --keys, which the last step tests before reading.
    std::unique_ptr<std::FILE, FileCloser> keys;
    const std::string keysPath = line.value("--keys");
    if (keysFile) {
        if (keysPath == "-") {
            // Must come before the first read: text mode on Windows would alter line ends and take
            // the byte 0x1A as the end of input.
            platform::useBinaryMode(platform::standardInput());
            keys.reset(platform::standardInput());
        } else {
            keys.reset(platform::openNativeFile(platform::nativePathOfName(keysPath), false));
            if (!keys) {
                err << "hostkit: translate: the keys file " << quotedText(keysPath, std::string::npos)
                    << " cannot be read\n";
                return kExitProblem;
            }
        }
    }
    Translator& translator = processTranslator();
    if (line.has("--catalog")) {
        // Instead of the entry object's "en": the catalogue the user names.
        if (!selectCatalogByName(translator, line.value("--catalog"))) {
            err << "hostkit: translate: no catalogue could be loaded from "
                << quotedText(catalogFileName(line.value("--catalog")), std::string::npos) << '\n';
            return kExitProblem;
        }
    } else {
        (void)processEntry();  // selects "en", reading en.mo in the current directory
        if (translator.currentCatalog() == nullptr) {
            err << "hostkit: translate: no catalogue could be loaded from en.mo in the current directory; keys come "
                   "back as they are\n";
        }
    }
    for (const std::string& key : line.operands) printTranslation(out, key);
    if (keys && !translateLines(keys.get(), out)) {
        err << "hostkit: translate: the keys file could not be read to its end\n";
        return kExitProblem;
    }
    return kExitSuccess;
}

}  // namespace

const ToolCommand& translateCommand() {
    // Built on the first call and kept until the process ends, so the returned reference stays
    // valid for callers.
    static const ToolCommand command{"translate", {{"--catalog", true}, {"--keys", true}}, kHelp, runTranslate};
    return command;
}

}  // namespace hostkit
