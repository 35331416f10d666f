// The log's line ends: every "\n" written as "\r\n", as a Windows text-mode stream writes
// it, so errors.txt is byte for byte the same on every platform. The translation goes
// through a working buffer on the stack and each full buffer to the sink in one call: a
// text that fits (any report of ordinary length) reaches the system in one piece, so a
// process that ends under a writer never leaves half a report behind.
#pragma once

#include <cstddef>

namespace hostkit::platform {

// Calls sink(bytes, count) for each translated piece, which answers whether it wrote it;
// answers how many bytes of data went into pieces the sink wrote.
template <typename Sink>
std::size_t writeWithCrLf(const char* data, std::size_t size, Sink&& sink) {
    char converted[1024];
    std::size_t done = 0;
    while (done < size) {
        std::size_t used = 0;
        std::size_t taken = 0;
        while (done + taken < size && used + 2 <= sizeof converted) {
            const char byte = data[done + taken++];
            if (byte == '\n') converted[used++] = '\r';
            converted[used++] = byte;
        }
        if (!sink(converted, used)) break;
        done += taken;
    }
    return done;
}

}  // namespace hostkit::platform
