// The hostkit command line: reads the arguments, runs one command and answers the exit
// status. The process itself (main.cpp) only hands over argv and the standard streams.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace hostkit {

enum ExitStatus : int {
    kExitSuccess = 0,
    kExitProblem = 1,  // a catalogue has a problem, or a file could not be read or loaded
    kExitUsage = 2,    // the command line was wrong; the usage text was shown
};

// arguments excludes the program name.
int runTool(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace hostkit
