// The standard streams on POSIX: bytes are bytes, and terminals take UTF-8 as it is.

#include <cstdio>

#include "platform/standardStreams.h"

namespace hostkit::platform {

namespace {

std::FILE* fileOf(StandardStream stream) { return stream == StandardStream::output ? stdout : stderr; }

}  // namespace

bool writeUtf8Text(StandardStream stream, const char* text, std::size_t length) {
    std::FILE* file = fileOf(stream);
    return std::fwrite(text, 1, length, file) == length && std::fflush(file) == 0;
}

bool isConsole(StandardStream) { return false; }

void useBinaryMode(std::FILE*) {}

}  // namespace hostkit::platform
