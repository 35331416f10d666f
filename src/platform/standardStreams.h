// The process's standard streams as the command-line tool uses them: text in UTF-8 that
// shows as itself on a Windows console, and bytes that pass unchanged.
#pragma once

#include <cstddef>
#include <cstdio>

namespace hostkit::platform {

enum class StandardStream { output, error };

// Writes UTF-8 text (whole sequences) to standard output or error. A Windows console
// receives it as UTF-16 through the console API, so that every character shows as
// itself whatever the console's code page; anything else (a file, a pipe, any POSIX
// terminal) receives the bytes unchanged, with the runtime's line ends. False when the
// write failed.
bool writeUtf8Text(StandardStream stream, const char* text, std::size_t length);

// Whether the stream is a Windows console (false on POSIX and when redirected).
bool isConsole(StandardStream stream);

// From now on the file (stdin or stdout) passes bytes unchanged: on Windows binary mode,
// without CR LF translation and without Ctrl-Z as the end of input. Nothing on POSIX.
void useBinaryMode(std::FILE* file);

}  // namespace hostkit::platform
