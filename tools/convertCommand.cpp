// hostkit convert: a file between two code pages, as the library converts.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>

#include "charsetCodePage.h"
#include "pieceConversion.h"
#include "platform/nativeFiles.h"
#include "platform/processStart.h"
#include "platform/standardStreams.h"
#include "quotedText.h"
#include "toolCommand.h"
#include "toolCommands.h"

namespace hostkit {

namespace {

constexpr const char* kHelp =
    "usage: hostkit convert --from CP --to CP [--strict] [IN [OUT]]\n"
    "\n"
    "Converts the file IN (standard input when missing or \"-\") from code page --from to\n"
    "code page --to through UTF-16, exactly as the library converts, and writes it to OUT\n"
    "(standard output when missing or \"-\"). A code page is a number (1252) or a name\n"
    "(CP1252, windows-1252, Shift_JIS, GBK, EUC-KR, Big5, UTF-8; case does not matter).\n"
    "The source may be any single- or double-byte code page (EBCDIC 500, 932, Johab too)\n"
    "or 65001; stateful code pages (UTF-7, ISO-2022, HZ) are refused. NUL bytes pass through\n"
    "unchanged. The file is converted in pieces of 64 KiB, each ending where the system's\n"
    "own reading ends a character: the output is what converting it at once gives, and\n"
    "memory does not grow with it. IN and OUT must not be one file, by any name or\n"
    "standard stream.\n"
    "\n"
    "Standard error tells how many characters were substituted: U+FFFD made of bytes the\n"
    "source code page does not read, and characters the output does not give back when\n"
    "read in the target code page (\"?\" and lookalikes; a character above U+FFFF in\n"
    "UTF-8, which the library writes as six bytes).\n"
    "\n"
    "  --strict  exit status 1 when any character was substituted (the output is\n"
    "            written all the same)\n"
    "\n"
    "Exit status: 0 success, 1 a substitution under --strict or a file that cannot be\n"
    "read or written, 2 bad usage.\n"
    "\n"
    "Example: hostkit convert --from Shift_JIS --to UTF-8 ja.txt ja-utf8.txt\n";

int usage(std::ostream& err, const std::string& message) {
    err << "hostkit: convert: " << message << "\nusage: hostkit convert --from CP --to CP [--strict] [IN [OUT]]\n"
        << "Run \"hostkit help convert\" for more.\n";
    return kExitUsage;
}

// Lets the File pointers hold a standard stream as well as an opened file: standard streams are
// left open for the rest of the process, other files are closed on each return path.
struct FileCloser {
    void operator()(std::FILE* file) const {
        if (file != platform::standardInput() && file != platform::standardOutput()) std::fclose(file);
    }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// A missing operand reaches this as an empty string, so it counts the same as "-".
bool isStandardStream(const std::string& operand) { return operand.empty() || operand == "-"; }

std::string shown(const std::string& path) { return quotedText(path, std::string::npos); }

std::string shownStream(const std::string& operand, const char* stream) {
    return isStandardStream(operand) ? std::string(stream) : shown(operand);
}

// The order of the steps protects the user's files: the arguments are checked first, then the
// input is opened, then the two files are compared, and only then is the output opened. The stream
// for normal output is unnamed because the converted bytes go through C files; messages and the
// closing count go to err, where they cannot mix with converted text on standard output.
int runConvert(const CommandLine& line, std::ostream&, std::ostream& err) {
    if (!line.has("--from")) return usage(err, "--from CP is missing");
    if (!line.has("--to")) return usage(err, "--to CP is missing");
    if (line.operands.size() > 2) return usage(err, "more than IN and OUT given");
    std::uint32_t codePages[2] = {};
    const char* options[2] = {"--from", "--to"};
    for (int i = 0; i < 2; ++i) {
        const std::string name = line.value(options[i]);
        const auto codePage = codePageOfName(name);
        // Only the source code page can be refused with a reason of its own, and an empty text
        // means no refusal. This is tested before the general check so that the user sees the
        // specific reason.
        const std::string refusal = codePage && i == 0 ? sourceRefusal(*codePage) : std::string();
        if (!refusal.empty()) return usage(err, refusal);
        // codePageOfName accepts any number of up to five digits, such as 99999, so
        // codePageIsKnown has to decide whether it can be used.
        if (!codePage || !codePageIsKnown(*codePage)) {
            return usage(
                err, std::string(options[i]) + " " + quotedText(name) + " is no code page the library converts with");
        }
        codePages[i] = *codePage;
    }
    const std::string in = !line.operands.empty() ? line.operands[0] : std::string();
    const std::string outPath = line.operands.size() > 1 ? line.operands[1] : std::string();
    const platform::NativePath inNative = platform::nativePathOfName(in);
    const platform::NativePath outNative = platform::nativePathOfName(outPath);

    File input;
    if (isStandardStream(in)) {
        // In text mode Windows would turn CR LF into LF and end the input at a 1A byte, so the
        // bytes converted would not be those of the input.
        platform::useBinaryMode(platform::standardInput());
        input.reset(platform::standardInput());
    } else {
        std::error_code error;
        // On POSIX systems a directory can often be opened for reading and fails only at the first
        // read, so it is caught here with a clearer message. The error_code overload does not
        // throw; if the query itself fails, the answer is false and the open below reports the
        // trouble.
        if (std::filesystem::is_directory(std::filesystem::path(inNative), error)) {
            err << "hostkit: convert: " << shown(in) << " is a directory\n";
            return kExitProblem;
        }
        input.reset(platform::openNativeFile(inNative, false));
        if (!input) {
            err << "hostkit: convert: " << shown(in) << " cannot be read\n";
            return kExitProblem;
        }
    }
    // The files themselves are compared, not their names: a link, a redirected standard
    // stream and the name of the file behind it are all the same file. Writing it would
    // empty it before it is read, or grow it as long as it is read.
    const auto inIdentity = platform::identityOfOpenFile(input.get());
    // The output is identified by its path because opening it for writing is the very step that
    // could empty the input. When either identity is absent, the comparison below is skipped.
    const auto outIdentity = isStandardStream(outPath) ? platform::identityOfOpenFile(platform::standardOutput())
                                                       : platform::identityOfPath(outNative);
    if (inIdentity && outIdentity && *inIdentity == *outIdentity) {
        err << "hostkit: convert: " << shownStream(in, "standard input") << " and "
            << shownStream(outPath, "standard output") << " are the same file; writing would destroy the input\n";
        return kExitProblem;
    }
    File output;
    if (isStandardStream(outPath)) {
        platform::useBinaryMode(platform::standardOutput());
        output.reset(platform::standardOutput());
    } else {
        output.reset(platform::openNativeFile(outNative, true));
        if (!output) {
            err << "hostkit: convert: " << shown(outPath) << " cannot be written\n";
            return kExitProblem;
        }
    }

    bool writeFailed = false;
    // convertPieces pulls input through the first callback and hands converted bytes to the
    // second. fread returns a short count both at the end of the file and on an error, so the
    // difference is settled afterwards with ferror.
    const ConversionTotals totals = convertPieces(
        codePages[0], codePages[1],
        [&](char* buffer, std::size_t capacity) { return std::fread(buffer, 1, capacity, input.get()); },
        [&](const char* bytes, std::size_t length) {
            // After one failed write the later pieces are dropped, so the output does not continue
            // behind a gap.
            if (!writeFailed && std::fwrite(bytes, 1, length, output.get()) != length) writeFailed = true;
        });
    const bool readFailed = std::ferror(input.get()) != 0;
    // fwrite may only have filled a buffer; a full disk can show up first at this flush or at the
    // close below.
    if (std::fflush(output.get()) != 0) writeFailed = true;
    // release() gives up ownership before fclose, so FileCloser does not close the file a second
    // time. Closing by hand is needed because the deleter discards fclose's result. Standard
    // output stops at the first test and is only flushed.
    if (output.get() != platform::standardOutput() && std::fclose(output.release()) != 0) writeFailed = true;
    // A read failure is reported ahead of a write failure, and either one returns before the
    // count, which would describe an incomplete conversion.
    if (readFailed) {
        err << "hostkit: convert: " << shownStream(in, "standard input") << " could not be read to its end\n";
        return kExitProblem;
    }
    if (writeFailed) {
        err << "hostkit: convert: " << shownStream(outPath, "standard output") << " could not be written\n";
        return kExitProblem;
    }
    err << "hostkit: convert: " << totals.substituted << (totals.substituted == 1 ? " character" : " characters")
        << " substituted (code page " << codePages[0] << " to " << codePages[1] << ")\n";
    // The condition is the whole "--strict and at least one" test: with 3 substitutions the status
    // is kExitProblem under --strict and kExitSuccess without it.
    return line.has("--strict") && totals.substituted > 0 ? kExitProblem : kExitSuccess;
}

}  // namespace

const ToolCommand& convertCommand() {
    static const ToolCommand command{
        "convert", {{"--from", true}, {"--to", true}, {"--strict", false}}, kHelp, runConvert};
    return command;
}

}  // namespace hostkit
