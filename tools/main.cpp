// The hostkit executable: hands the command line to runTool.
#include <iostream>
#include <string>
#include <vector>

#include "toolCommands.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const int status = hostkit::runTool(arguments, std::cout, std::cerr);
    std::cout.flush();
    return status;
}
