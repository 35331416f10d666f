// The standard streams on Windows: a console is written in UTF-16 through the console
// API (its code page would show UTF-8 bytes as other characters); a redirected stream
// gets the UTF-8 bytes through the runtime.

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <vector>

#include "platform/standardStreams.h"
#include "platform/utfPrimitives.h"

namespace hostkit::platform {

namespace {

std::FILE* fileOf(StandardStream stream) { return stream == StandardStream::output ? stdout : stderr; }

HANDLE handleOf(StandardStream stream) {
    return GetStdHandle(stream == StandardStream::output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

bool writeToConsole(HANDLE console, const char* text, std::size_t length) {
    // Pieces of at most 16 KiB, so that the counts fit an int; a piece never ends inside a
    // UTF-8 sequence.
    constexpr std::size_t kPiece = 16 * 1024;
    std::vector<wchar_t> wide;
    for (std::size_t at = 0; at < length;) {
        std::size_t end = at + kPiece < length ? at + kPiece : length;
        while (end < length && end > at && isUtf8Continuation(static_cast<unsigned char>(text[end]))) --end;
        if (end == at) end = at + kPiece < length ? at + kPiece : length;
        const int bytes = static_cast<int>(end - at);
        wide.resize(static_cast<std::size_t>(bytes));
        const int units = MultiByteToWideChar(CP_UTF8, 0, text + at, bytes, wide.data(), bytes);
        if (units <= 0) return false;
        for (int written = 0; written < units;) {
            DWORD done = 0;
            if (!WriteConsoleW(console, wide.data() + written, static_cast<DWORD>(units - written), &done, nullptr) ||
                done == 0) {
                return false;
            }
            written += static_cast<int>(done);
        }
        at = end;
    }
    return true;
}

// A stream the process started without has no descriptor in the runtime, only the
// handle put in its place (the null device).
bool writeToHandle(HANDLE handle, const char* text, std::size_t length) {
    while (length > 0) {
        DWORD done = 0;
        const DWORD piece = length > 0x10000000 ? 0x10000000 : static_cast<DWORD>(length);
        if (!WriteFile(handle, text, piece, &done, nullptr) || done == 0) return false;
        text += done;
        length -= done;
    }
    return true;
}

}  // namespace

bool isConsole(StandardStream stream) {
    DWORD mode = 0;
    const HANDLE handle = handleOf(stream);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

bool writeUtf8Text(StandardStream stream, const char* text, std::size_t length) {
    std::FILE* file = fileOf(stream);
    if (isConsole(stream)) {
        std::fflush(file);  // whatever the runtime still holds goes first
        return writeToConsole(handleOf(stream), text, length);
    }
    if (_fileno(file) < 0) return writeToHandle(handleOf(stream), text, length);
    return std::fwrite(text, 1, length, file) == length && std::fflush(file) == 0;
}

void useBinaryMode(std::FILE* file) {
    std::fflush(file);
    _setmode(_fileno(file), _O_BINARY);
}

}  // namespace hostkit::platform
