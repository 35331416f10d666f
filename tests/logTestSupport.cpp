/*
 * Runs child programs for the log tests and checks what they print and write. A run goes through
 * the shell with its standard output sent to a file, and is bracketed by readings of the local
 * clock; the resulting ChildRun carries status, output and those readings. consumeHeader then
 * reads a log's bytes against them, moving an offset past each header so that a test can walk
 * through a log piece by piece. The directory helpers name folders after the running test, so they
 * work only inside one.
 */
#include "logTestSupport.h"

#ifdef _WIN32
#include <windows.h>
#endif

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

#include "log/logHeader.h"
#include "platform/platform.h"

namespace hostkit::test {

namespace {

// The local clock by the standard library, as a reference the library's own date and
// time must agree with.
std::string now(const char* format) {
    const std::time_t clock = std::time(nullptr);
    // Both formats in use give 8 characters, so 16 leaves room for the terminator.
    char text[16] = {};
    std::strftime(text, sizeof text, format, std::localtime(&clock));
    return text;
}

// "dd/dd/dd" or "dd:dd:dd"
bool hasShape(const std::string& text, char separator) {
    if (text.size() != 8) return false;
    for (std::size_t i = 0; i < 8; ++i) {
        // Separators stand at indexes 2 and 5, digits elsewhere. Only the shape is checked:
        // "99:99:99" passes.
        const bool wanted = i % 3 == 2 ? text[i] == separator : std::isdigit(static_cast<unsigned char>(text[i])) != 0;
        if (!wanted) return false;
    }
    return true;
}

std::string shown(const std::string& bytes, std::size_t offset) { return "\"" + bytes.substr(offset, 120) + "\""; }

}  // namespace

std::vector<std::string> outputLines(const std::string& output) {
    // Starts with one open line that each '\n' closes by opening another. "a\r\nb\n" becomes "a",
    // "b" and an empty third, which is dropped below; output without a final newline keeps its
    // last line, and empty output gives no lines.
    std::vector<std::string> found(1);
    for (char c : output) {
        if (c == '\n')
            found.emplace_back();
        else if (c != '\r')
            found.back() += c;
    }
    if (found.back().empty()) found.pop_back();
    return found;
}

namespace {

std::string hexUnits(const std::u16string& units) {
    std::string text;
    // A space, up to four hex digits and the terminator take 6 of the 8.
    char unit[8];
    for (char16_t u : units) {
        std::snprintf(unit, sizeof unit, text.empty() ? "%x" : " %x", static_cast<unsigned>(u));
        text += unit;
    }
    return text;
}

}  // namespace

::testing::AssertionResult printsWidePath(const std::string& output, const std::u16string& path) {
    const std::vector<std::string> printed = outputLines(output);
    if (printed.size() != 3) return ::testing::AssertionFailure() << "printed " << output;
    // The expected content of a six-unit buffer: at most five units of the path, then the
    // terminator. A three-unit path "/ab" gives 2f 61 62 0 1 1, the last two being the filler.
    std::u16string small = path.substr(0, 5) + u'\0';
    small.resize(6, u'\1');  // what a short path leaves untouched
    const std::string expected[3] = {std::to_string(path.size()), hexUnits(small), hexUnits(path + u'\0')};
    for (int i = 0; i < 3; ++i) {
        if (printed[i] != expected[i])
            return ::testing::AssertionFailure() << "line " << i << ": " << printed[i] << ", expected " << expected[i];
    }
    return ::testing::AssertionSuccess();
}

// Widens unit by unit without decoding, so it holds for ASCII only; where char is signed, a byte
// such as 0xE9 would become 0xFFE9.
std::u16string asciiUnits(const std::string& text) { return std::u16string(text.begin(), text.end()); }

fs::path freshDirectory() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const fs::path directory =
        fs::current_path() / "logRuns" / (std::string(test->test_suite_name()) + "." + test->name());
    // Leftovers of an earlier run go first, because logs are appended to. A second call in the
    // same test therefore empties the directory the first one returned.
    fs::remove_all(directory);
    fs::create_directories(directory);
    return directory;
}

std::string readBytes(const fs::path& file) {
    // A file that is missing and one that is empty both give an empty string.
    std::ifstream in(file, std::ios::binary);
    // Through the stream buffer whole: a character at a time takes seconds for a large log
    // in a build without optimisation.
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void writeBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary);
    out << bytes;
}

std::string logPathIn(const fs::path& temporaryDirectory) {
    return temporaryDirectory.string() + platform::directorySeparator() + "errors.txt";
}

::testing::AssertionResult printsUnableToOpen(const std::string& output, const fs::path& temporaryDirectory) {
    const std::string line =
        "unable to open " + logPathIn(temporaryDirectory) + ": no report of this process is logged";
    // The newline is checked separately because outputLines gives the same result with and without
    // it.
    if (output.empty() || output.back() != '\n' || outputLines(output) != std::vector<std::string>{line})
        return ::testing::AssertionFailure() << "printed \"" << output << "\", not the line \"" << line << "\"";
    return ::testing::AssertionSuccess();
}

namespace {

// The command line of a child's run, its standard output sent to OUTPUT. "cd . &&" keeps
// it from starting with a quote, which cmd.exe would strip; otherwise the line means the
// same to sh and to cmd.exe.
std::string childCommand(const std::string& program, const std::string& scenario, const fs::path& temporary,
                         const fs::path& working, const std::string& launcher, const fs::path& output) {
    // The scenario goes in unquoted and must hold no spaces; the paths are quoted and may.
    return "cd . && " + (launcher.empty() ? std::string() : launcher + " ") + "\"" +
           (fs::current_path() / program).string() + "\" " + scenario + " \"" + temporary.string() + "\" \"" +
           working.string() + "\" > \"" + output.string() + "\"";
}

// Takes the clock on both sides of the command, so that a stamp written by the child must lie
// between the two readings. The output is read only after the command has returned, when the file
// is complete.
template <typename Run>
ChildRun timedRun(const fs::path& output, Run&& runCommand) {
    ChildRun run;
    run.dates[0] = now("%m/%d/%y");
    run.times[0] = now("%H:%M:%S");
    runCommand(run);
    run.dates[1] = now("%m/%d/%y");
    run.times[1] = now("%H:%M:%S");
    run.output = readBytes(output);
    return run;
}

}  // namespace

ChildRun runChild(const std::string& program, const std::string& scenario, const fs::path& temporary,
                  const fs::path& working, const std::string& launcher) {
    // Beside the working directory, not in it, so the child doesn't find it among its own files.
    // Runs of one scenario under the same parent overwrite each other's output.
    const fs::path output = working.parent_path() / (scenario + ".stdout");
    const std::string command = childCommand(program, scenario, temporary, working, launcher, output);
    // This is the raw result of std::system: on POSIX a wait status, where exit code 3 reads as
    // 768, and not the code itself. Zero means success either way.
    return timedRun(output, [&](ChildRun& run) { run.status = std::system(command.c_str()); });
}

#ifdef _WIN32
ChildRun runChildWithin(const std::string& program, const std::string& scenario, const fs::path& temporary,
                        const fs::path& working, unsigned limitSeconds) {
    const fs::path output = working.parent_path() / (scenario + ".stdout");
    // CreateProcess knows nothing of "&&" and ">", so cmd.exe has to interpret the line.
    std::string command = "cmd.exe /c " + childCommand(program, scenario, temporary, working, "", output);
    return timedRun(output, [&](ChildRun& run) {
        // A job holds cmd.exe and the child it starts, so that both can be ended at once.
        const HANDLE job = CreateJobObjectW(nullptr, nullptr);
        if (job == nullptr) return;
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        // Closing the job's last handle ends whatever still runs in it, even a process that
        // outlived cmd.exe.
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        // Suspended until it is in the job: cmd.exe running earlier could start the child outside
        // it, beyond the reach of the time limit.
        if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr,
                            &startup, &process)) {
            CloseHandle(job);
            return;
        }
        AssignProcessToJobObject(job, process.hProcess);
        ResumeThread(process.hThread);
        if (WaitForSingleObject(process.hProcess, limitSeconds * 1000) != WAIT_OBJECT_0) {
            run.endedByTimeLimit = true;
            TerminateJobObject(job, 1);
            // Termination is only requested above; without this wait the exit code could still
            // read as that of a running process.
            WaitForSingleObject(process.hProcess, INFINITE);
        }
        DWORD status = 1;
        GetExitCodeProcess(process.hProcess, &status);
        run.status = static_cast<int>(status);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        CloseHandle(job);
    });
}
#endif

::testing::AssertionResult consumeHeader(const std::string& bytes, std::size_t& offset, const ChildRun& run,
                                         bool recreated, const std::string& dateWord, const std::string& timeWord) {
    // Works on a copy, so a failed check leaves the caller's offset where it was.
    std::size_t at = offset;
    if (bytes.compare(at, dateWord.size(), dateWord) != 0)
        return ::testing::AssertionFailure() << "no " << dateWord << " at " << shown(bytes, at);
    at += dateWord.size();
    const std::string date = bytes.substr(at, 8);
    // Either date is accepted, as midnight may pass during the run.
    if (!hasShape(date, '/') || (date != run.dates[0] && date != run.dates[1]))
        return ::testing::AssertionFailure() << "date " << date << ", not " << run.dates[0];
    at += 8;
    if (bytes.compare(at, timeWord.size(), timeWord) != 0)
        return ::testing::AssertionFailure() << "no " << timeWord << " at " << shown(bytes, at);
    at += timeWord.size();
    const std::string time = bytes.substr(at, 8);
    const bool sameDay = run.dates[0] == run.dates[1];
    // Fixed-width 24-hour times sort as text in clock order. Across midnight, say from 23:59:59 to
    // 00:00:01, no such range exists and only the shape is checked.
    if (!hasShape(time, ':') || (sameDay && (time < run.times[0] || time > run.times[1])))
        return ::testing::AssertionFailure()
               << "time " << time << ", not from " << run.times[0] << " to " << run.times[1];
    at += 8;

    const std::string os = osLine();
    std::string rest = "\r\n";
    // Without an OS line the header has no blank line in its place; the dashes follow directly.
    if (!os.empty()) rest += os + "\r\n";
    rest += std::string(75, '-') + "\r\n";
    if (recreated) rest += "Warning: the LogStream has been destroyed once\r\n";
    if (bytes.compare(at, rest.size(), rest) != 0)
        return ::testing::AssertionFailure() << "expected " << shown(rest, 0) << " at " << shown(bytes, at);
    // Now at the first byte after the header, where the reports begin.
    offset = at + rest.size();
    return ::testing::AssertionSuccess();
}

}  // namespace hostkit::test
