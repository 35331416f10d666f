// hostkit check: what makes translations from catalogues fail or display wrongly.
#include <string>
#include <utility>
#include <vector>

#include "catalogCheck.h"
#include "catalogCheckReport.h"
#include "quotedText.h"
#include "toolCommand.h"
#include "toolCommands.h"

namespace hostkit {

namespace {

// The exit statuses and JSON members described here are produced by runCheck and
// writeCatalogChecksJson, so a change there needs one here too.
constexpr const char* kHelp =
    "usage: hostkit check [--format=text|json] FILE...\n"
    "\n"
    "Reads each catalogue FILE as the library reads it and reports, one line per problem,\n"
    "what makes translations silently fail or display wrongly: a file the library does not\n"
    "accept (a .po source is named as such: compile it with msgfmt), tables or strings\n"
    "outside the file, strings without their NUL, originals out of strcmp order, hash\n"
    "slots out of range or entries the hash search does not find, entries the key a program\n"
    "writes does not reach (a msgctxt, a context tag, bytes beyond ASCII in a UTF-8\n"
    "catalogue), and a charset that differs from the code page the library widens the\n"
    "file's translations with.\n"
    "A summary line per file follows.\n"
    "\n"
    "  --format=json  one JSON document for all files instead, for machines: per file\n"
    "                 its name, readError, byteOrder, revision, strings, hashSize and\n"
    "                 problems (kind, offset, where, message); then \"clean\"\n"
    "\n"
    "Exit status: 0 every file is clean, 1 a problem or a file that cannot be read,\n"
    "2 bad usage.\n"
    "\n"
    "Example: hostkit check --format=json en.mo ja.mo\n";

// Writes to err alone, so a script reading out never takes the message for a result. The status is
// returned for runCheck to pass on, before a file has been checked.
int usage(std::ostream& err, const std::string& message) {
    err << "hostkit: check: " << message << "\nusage: hostkit check [--format=text|json] FILE...\n"
        << "Run \"hostkit help check\" for more.\n";
    return kExitUsage;
}

// Checks the operands in order and goes on after a bad one, so one unreadable file does not hide
// the results of the others. Text results are written as each file is done; JSON results are
// collected until the loop ends.
int runCheck(const CommandLine& line, std::ostream& out, std::ostream& err) {
    const std::string format = line.has("--format") ? line.value("--format") : "text";
    if (format != "text" && format != "json")
        return usage(err, "--format " + quotedText(format) + " is neither text nor json");
    if (line.operands.empty()) return usage(err, "no FILE given");
    const bool json = format == "json";
    int status = kExitSuccess;
    std::vector<std::pair<std::string, CatalogCheck>> checks;
    for (const std::string& path : line.operands) {
        CatalogCheck check = checkCatalogFile(path);
        // A read error goes to err in both formats. Text output then has no summary line for that
        // file, while the JSON document still lists it with its readError.
        if (!check.readError.empty()) {
            err << "hostkit: check: " << path << ": " << check.readError << '\n';
        } else if (!json) {
            writeCatalogCheck(out, path, check);
        }
        // Has to come before the move below, which leaves check's strings and problems
        // unspecified. The status is only ever raised, so a later clean file does not reset it.
        if (!check.clean()) status = kExitProblem;
        if (json) checks.emplace_back(path, std::move(check));
    }
    if (json) writeCatalogChecksJson(out, checks);
    return status;
}

}  // namespace

const ToolCommand& checkCommand() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const ToolCommand command{"check", {{"--format", true}}, kHelp, runCheck};
    return command;
}

}  // namespace hostkit
