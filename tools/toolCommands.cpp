#include "toolCommands.h"

#include <cstddef>
#include <cstdio>
#include <exception>

#include "catalogCheck.h"
#include "catalogCheckReport.h"
#include "quotedText.h"
#include "host/entry.h"
#include "localisation/messageCatalog.h"
#include "localisation/translator.h"
#include "log/logStream.h"
#include "text/gstringUtil.h"

namespace hostkit {

namespace {

constexpr const char* kSynopsis =
    "usage: hostkit translate [--catalog PATH] KEY...\n"
    "       hostkit check FILE...\n"
    "       hostkit log TEXT...\n"
    "       hostkit --help | --version\n";

constexpr const char* kDetails =
    "\n"
    "  translate  prints the translation of each KEY as UTF-8, one per line, from en.mo in\n"
    "             the current directory as the host loads it, or from the catalogue PATH\n"
    "  check      reports what makes translations from each catalogue FILE fail or\n"
    "             display wrongly, then a summary line per file\n"
    "  log        writes each TEXT to the error log as one report and prints the log's path\n"
    "\n"
    "Message keys are ASCII, optionally led by a context tag such as \"m|\". An argument\n"
    "after \"--\" is never an option.\n"
    "\n"
    "Exit status: 0 success, 1 a catalogue has a problem or cannot be read or loaded,\n"
    "2 bad usage.\n";

int usageError(std::ostream& err, const std::string& message) {
    err << "hostkit: " << message << "\n" << kSynopsis << "Run \"hostkit --help\" for more.\n";
    return kExitUsage;
}

bool isHelp(const std::string& argument) { return argument == "--help" || argument == "-h"; }

// The operands of a command and the value of its one option, if it has one.
struct CommandLine {
    std::vector<std::string> operands;
    std::string optionValue;
    bool optionGiven = false;
    bool help = false;
};

// Splits the arguments behind a command into operands and option (named option, taking
// a value; null when the command has none). Answers an error text, or empty.
std::string parseCommand(const std::string& command, const std::vector<std::string>& arguments,
                         const char* option, CommandLine& line) {
    bool optionsEnded = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            line.operands.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (isHelp(argument)) {
            line.help = true;
        } else if (option != nullptr && argument == option) {
            if (i + 1 == arguments.size() || arguments[i + 1].empty()) return command + ": " + option + " needs a value";
            line.optionValue = arguments[++i];
            line.optionGiven = true;
        } else if (option != nullptr && argument.rfind(std::string(option) + "=", 0) == 0) {
            line.optionValue = argument.substr(std::string(option).size() + 1);
            if (line.optionValue.empty()) return command + ": " + option + " needs a value";
            line.optionGiven = true;
        } else {
            return command + ": unknown option " + quotedText(argument);
        }
    }
    return std::string();
}

// The first byte above 0x7F in key and its position, or npos.
std::size_t firstNonAsciiByte(const std::string& key) {
    for (std::size_t i = 0; i < key.size(); ++i) {
        if (static_cast<unsigned char>(key[i]) > 0x7F) return i;
    }
    return std::string::npos;
}

int runTranslate(const CommandLine& line, std::ostream& out, std::ostream& err) {
    if (line.operands.empty()) return usageError(err, "translate: no KEY given");
    for (const std::string& key : line.operands) {
        const std::size_t at = firstNonAsciiByte(key);
        if (at == std::string::npos) continue;
        char byte[8];
        std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned char>(key[at]));
        return usageError(err, "translate: the key " + quotedText(key) + " has the byte " + byte + " at position " +
                                   std::to_string(at) +
                                   "; message keys are ASCII (the library reads them in the system code page, "
                                   "the command line may hold another encoding)");
    }
    Translator& translator = processTranslator();
    if (line.optionGiven) {
        // Instead of the entry object's "en": the catalogue the user names.
        if (!translator.selectCatalog(line.optionValue)) {
            err << "hostkit: translate: no catalogue could be loaded from "
                << quotedText(catalogFileName(line.optionValue), std::string::npos) << '\n';
            return kExitProblem;
        }
    } else {
        (void)processEntry();  // selects "en", reading en.mo in the current directory
        if (translator.currentCatalog() == nullptr) {
            err << "hostkit: translate: no catalogue could be loaded from en.mo in the current directory; keys come "
                   "back as they are\n";
        }
    }
    for (const std::string& key : line.operands) out << toNarrow(translate(key.c_str()), kUtf8CodePage) << '\n';
    return kExitSuccess;
}

int runCheck(const CommandLine& line, std::ostream& out, std::ostream& err) {
    if (line.operands.empty()) return usageError(err, "check: no FILE given");
    int status = kExitSuccess;
    for (const std::string& path : line.operands) {
        const CatalogCheck check = checkCatalogFile(path);
        if (!check.readError.empty()) {
            err << "hostkit: check: " << path << ": " << check.readError << '\n';
        } else {
            writeCatalogCheck(out, path, check);
        }
        if (!check.clean()) status = kExitProblem;
    }
    return status;
}

int runLog(const CommandLine& line, std::ostream& out, std::ostream& err) {
    if (line.operands.empty()) return usageError(err, "log: no TEXT given");
    (void)processEntry();  // as the host: its catalogue translates the header's words
    for (const std::string& text : line.operands) *errorLog() << text << endLine;
    if (errorLog()->getFile() == nullptr) {
        out << '\n';  // ends the library's own "unable to open" line
        err << "hostkit: log: the log file " << quotedText(errorLogPath(), std::string::npos) << " cannot be opened\n";
        return kExitProblem;
    }
    if (errorLog()->writeFailed()) {
        err << "hostkit: log: writing the log file " << quotedText(errorLogPath(), std::string::npos) << " failed\n";
        return kExitProblem;
    }
    out << errorLogPath() << '\n';
    return kExitSuccess;
}

}  // namespace

int runTool(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    if (arguments.empty()) return usageError(err, "no command given");
    const std::string& command = arguments[0];
    if (isHelp(command)) {
        out << kSynopsis << kDetails;
        return kExitSuccess;
    }
    if (command == "--version") {
        out << "hostkit " << HOSTKIT_VERSION << '\n';
        return kExitSuccess;
    }
    using Runner = int (*)(const CommandLine&, std::ostream&, std::ostream&);
    const struct {
        const char* name;
        const char* option;
        Runner run;
    } commands[] = {
        {"translate", "--catalog", runTranslate},
        {"check", nullptr, runCheck},
        {"log", nullptr, runLog},
    };
    for (const auto& known : commands) {
        if (command != known.name) continue;
        CommandLine line;
        const std::string error = parseCommand(command, arguments, known.option, line);
        if (!error.empty()) return usageError(err, error);
        if (line.help) {
            out << kSynopsis << kDetails;
            return kExitSuccess;
        }
        try {
            return known.run(line, out, err);
        } catch (const std::exception& exception) {
            err << "hostkit: " << command << ": " << exception.what() << '\n';
            return kExitProblem;
        }
    }
    if (command.size() > 1 && command[0] == '-') return usageError(err, "unknown option " + quotedText(command));
    return usageError(err, "unknown command " + quotedText(command));
}

}  // namespace hostkit
