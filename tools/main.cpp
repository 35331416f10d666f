// The hostkit executable: hands the command line to runTool, with standard output and
// error that show UTF-8 as itself on a Windows console.
#include <ostream>
#include <string>
#include <vector>

#include "platform/processStart.h"
#include "standardTextStream.h"
#include "toolCommands.h"

int main(int argc, char** argv) {
    // First of all: a standard stream the process was started without would otherwise be
    // the next file opened (the log, an output file), and receive what is printed.
    if (!hostkit::platform::openMissingStandardStreams()) return hostkit::kExitProblem;
    const std::vector<std::string> arguments = hostkit::platform::commandLineArguments(argc, argv);
    hostkit::StandardTextBuffer outBuffer(hostkit::platform::StandardStream::output);
    hostkit::StandardTextBuffer errBuffer(hostkit::platform::StandardStream::error);
    std::ostream out(&outBuffer);
    std::ostream err(&errBuffer);
    err.setf(std::ios::unitbuf);  // messages appear as they are written
    const int status = hostkit::runTool(arguments, out, err);
    out.flush();
    // Output that never arrived is no success (a full disk, a closed pipe), and is said.
    if (!outBuffer.good()) {
        const bool command = !arguments.empty() && !arguments[0].empty() && arguments[0][0] != '-';
        err << "hostkit: " << (command ? arguments[0] + ": " : std::string())
            << "standard output could not be written\n";
        if (status == hostkit::kExitSuccess) return hostkit::kExitProblem;
    }
    return status;
}
