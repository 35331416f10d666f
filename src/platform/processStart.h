// What a command-line program does first: makes sure its standard streams exist, and
// reads its arguments exactly.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace hostkit::platform {

// Opens each of standard input, output and error that the process was started without
// on the null device, so that the next file the process opens does not take its place
// (a log file would otherwise receive what is printed). Call it before anything opens a
// file. False when one could not be opened.
bool openMissingStandardStreams();

// Standard input and output as streams of bytes: stdin and stdout, or, for one the
// process started without where the runtime's stream has no descriptor (Windows), a
// stream on the null device that openMissingStandardStreams put in its place.
std::FILE* standardInput();
std::FILE* standardOutput();

// The arguments after the program name: on Windows from the UTF-16 command line, as
// UTF-8 (the narrow argv loses what the ANSI code page lacks); elsewhere argv as it is.
std::vector<std::string> commandLineArguments(int argc, char** argv);

}  // namespace hostkit::platform
