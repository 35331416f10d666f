// The log's line ends: every "\n" written as "\r\n", as a Windows text-mode stream writes
// it, so errors.txt is byte for byte the same on every platform. The whole text is
// translated first (on the stack when it is short) and handed to the system in one call:
// a report of any length is never torn by a process that ends under its writer, nor by
// another process appending to the same file.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>

#include "platform/platform.h"

namespace hostkit::platform {

// Calls writeAll(bytes, count) once with the translated text (a line end first when
// onNewLine is true); it answers how many of the bytes reached the file.
template <typename WriteAll>
LogFileWrite writeWithCrLf(const char* data, std::size_t size, bool onNewLine, WriteAll&& writeAll) {
    LogFileWrite result;
    const char* const end = data + size;
    // The line ends are found with memchr, not byte by byte: a report has one or two, and
    // this runs for every report.
    std::size_t total = size + (onNewLine ? 2 : 0);
    for (const char* at = data; at != end; ++total) {
        const void* found = std::memchr(at, '\n', static_cast<std::size_t>(end - at));
        if (found == nullptr) break;
        at = static_cast<const char*>(found) + 1;
    }
    if (total == 0) {
        result.complete = true;
        return result;
    }
    char onStack[1024];
    std::unique_ptr<char[]> onHeap;
    char* converted = onStack;
    if (total > sizeof onStack) {
        onHeap.reset(new char[total]);
        converted = onHeap.get();
    }
    std::size_t used = 0;
    if (onNewLine) {
        converted[used++] = '\r';
        converted[used++] = '\n';
    }
    for (const char* from = data; from != end;) {
        const void* found = std::memchr(from, '\n', static_cast<std::size_t>(end - from));
        const char* lineEnd = found != nullptr ? static_cast<const char*>(found) : end;
        std::memcpy(converted + used, from, static_cast<std::size_t>(lineEnd - from));
        used += static_cast<std::size_t>(lineEnd - from);
        if (lineEnd == end) break;
        converted[used++] = '\r';
        converted[used++] = '\n';
        from = lineEnd + 1;
    }
    result.landed = writeAll(static_cast<const char*>(converted), used);
    result.complete = result.landed == used;
    result.endsLine = result.landed > 0 && converted[result.landed - 1] == '\n';
    return result;
}

}  // namespace hostkit::platform
