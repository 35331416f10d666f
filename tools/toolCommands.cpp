#include "toolCommands.h"

#include <cstddef>
#include <cstdio>
#include <exception>

#include "commandLine.h"
#include "quotedText.h"
#include "toolCommand.h"
// The log command writes through the library's own log object rather than the C
// interface: hostkit_log_line and hostkit_log_path do not tell whether the file could be
// opened or a write failed, which the command reports (and exits 1 on), and only the
// object has the path exactly as the file was opened by.
#include "host/entry.h"
#include "log/logStream.h"
#include "platform/nativeFiles.h"

namespace hostkit {

namespace {

// Kept apart from kDetails because usageError prints this part alone, while the general help
// prints both.
constexpr const char* kSynopsis =
    "usage: hostkit translate [--catalog PATH] [--keys FILE] KEY...\n"
    "       hostkit check [--format=text|json] FILE...\n"
    "       hostkit convert --from CP --to CP [--strict] [IN [OUT]]\n"
    "       hostkit log TEXT...\n"
    "       hostkit help [COMMAND] | --help | --version\n";

constexpr const char* kDetails =
    "\n"
    "  translate  prints the translation of each KEY as UTF-8, one per line, from en.mo in\n"
    "             the current directory as the host loads it, or from the catalogue PATH\n"
    "  check      reports what makes translations from each catalogue FILE fail or\n"
    "             display wrongly, then a summary line per file (or JSON)\n"
    "  convert    converts a file between two code pages as the library converts\n"
    "  log        writes each TEXT to the error log as one report and prints the log's path\n"
    "  help       this text, or the help of one COMMAND (also \"hostkit COMMAND --help\")\n"
    "\n"
    "Message keys are ASCII, optionally led by a context tag such as \"m|\" (quote it: the\n"
    "shell reads | as a pipe). An argument after \"--\" is never an option.\n"
    "\n"
    "Exit status: 0 success, 1 a catalogue has a problem or cannot be read or loaded,\n"
    "2 bad usage.\n";

// commandUsageError cuts this text at its first newline, so the usage has to stay on the first
// line.
constexpr const char* kLogHelp =
    "usage: hostkit log TEXT...\n"
    "\n"
    "Writes each TEXT to the error log as one report, as the host does, and prints the\n"
    "log's path. The log is errors.txt in the temporary directory; its header's words come\n"
    "from en.mo in the current directory.\n"
    "\n"
    "Exit status: 0 success, 1 the log cannot be opened, 2 bad usage.\n"
    "\n"
    "Example: hostkit log 'the menu was translated'\n";

// Returns the exit status as well as printing, so a caller can report and leave in one statement.
int usageError(std::ostream& err, const std::string& message) {
    err << "hostkit: " << message << "\n" << kSynopsis << "Run \"hostkit --help\" for more.\n";
    return kExitUsage;
}

// A command line a command cannot take: the message, then that command's usage line
// (the first line of its help).
int commandUsageError(std::ostream& err, const ToolCommand& command, const std::string& message) {
    const std::string help = command.help;
    err << "hostkit: " << message << "\n"
        << help.substr(0, help.find('\n') + 1) << "Run \"hostkit help " << command.name << "\" for more.\n";
    return kExitUsage;
}

bool isHelp(const std::string& argument) { return argument == "--help" || argument == "-h"; }

int logUsage(std::ostream& err, const std::string& message) {
    err << "hostkit: log: " << message << "\nusage: hostkit log TEXT...\n"
        << "Run \"hostkit help log\" for more.\n";
    return kExitUsage;
}

int runLog(const CommandLine& line, std::ostream& out, std::ostream& err) {
    if (line.operands.empty()) return logUsage(err, "no TEXT given");
    (void)processEntry();  // as the host: its catalogue translates the header's words
    // Each text exactly as hostkit_log_line writes it: with its line end in one write,
    // which no other writer of the file can split, and a CR LF in it kept as one.
    for (const std::string& text : line.operands) errorLog()->writeLine(text.c_str());
    // The path exactly, as the file was opened by (the narrow path loses on Windows what
    // the ANSI code page lacks).
    const std::string path = platform::nameOfNativePath(errorLog()->getNativePath());
    if (errorLog()->getFile() == nullptr) {
        err << "hostkit: log: the log file " << quotedText(path, std::string::npos) << " cannot be opened\n";
        return kExitProblem;
    }
    if (errorLog()->writeFailed()) {
        err << "hostkit: log: writing the log file " << quotedText(path, std::string::npos) << " failed\n";
        return kExitProblem;
    }
    out << path << '\n';
    return kExitSuccess;
}

}  // namespace

namespace {

// Every command, in the order the usage text lists them.
std::vector<ToolCommand> toolCommands() {
    // runTool takes its names, options and help from this list, so a command added here is found
    // by both "hostkit NAME" and "hostkit help NAME".
    return {translateCommand(), checkCommand(), convertCommand(), {"log", {}, kLogHelp, runLog}};
}

}  // namespace

int runTool(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    if (arguments.empty()) return usageError(err, "no command given");
    const std::string& command = arguments[0];
    // "help" with a further argument is let through to the lookup below, which can therefore read
    // arguments[1] without checking the size.
    if (isHelp(command) || (command == "help" && arguments.size() == 1)) {
        out << kSynopsis << kDetails;
        return kExitSuccess;
    }
    if (command == "--version") {
        out << "hostkit " << HOSTKIT_VERSION << '\n';
        return kExitSuccess;
    }
    const std::vector<ToolCommand> commands = toolCommands();
    if (command == "help") {
        if (arguments[1] == "help") {
            out << kSynopsis << kDetails;  // help's own help is the general one
            return kExitSuccess;
        }
        for (const ToolCommand& known : commands) {
            // The std::string on the left makes this a comparison of characters, not of pointers.
            if (arguments[1] != known.name) continue;
            out << known.help;
            return kExitSuccess;
        }
        return usageError(err, "help: unknown command " + quotedText(arguments[1]));
    }
    for (const ToolCommand& known : commands) {
        if (command != known.name) continue;
        CommandLine line;
        const std::string error = parseCommandLine(command, arguments, known.options, line);
        // A parse error is reported before line.help is looked at, so it wins over a request for
        // help.
        if (!error.empty()) return commandUsageError(err, known, error);
        if (line.help) {
            out << known.help;
            return kExitSuccess;
        }
        // An exception derived from std::exception ends as a message naming the command and as
        // kExitProblem, not as a usage error. Parsing stands outside the try.
        try {
            return known.run(line, out, err);
        } catch (const std::exception& exception) {
            err << "hostkit: " << command << ": " << exception.what() << '\n';
            return kExitProblem;
        }
    }
    // Reached only when no command has this name. "-x" is called an unknown option, while a lone
    // "-" or an empty argument is called an unknown command.
    if (command.size() > 1 && command[0] == '-') return usageError(err, "unknown option " + quotedText(command));
    return usageError(err, "unknown command " + quotedText(command));
}

}  // namespace hostkit
