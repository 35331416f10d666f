// One command of the hostkit tool: its name, its options, its help and how it runs.
// Each command lives in a file of its own and is listed in toolCommands.cpp.
#pragma once

#include <ostream>
#include <vector>

#include "commandLine.h"

namespace hostkit {

using CommandRunner = int (*)(const CommandLine& line, std::ostream& out, std::ostream& err);

struct ToolCommand {
    const char* name;
    std::vector<KnownOption> options;
    const char* help;  // "usage: hostkit NAME ..." and what it does, for "hostkit help NAME"
    CommandRunner run;
};

// The commands other than log, from their own files.
const ToolCommand& translateCommand();
const ToolCommand& checkCommand();
const ToolCommand& convertCommand();

}  // namespace hostkit
