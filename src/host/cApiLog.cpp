// The C entry points of the error log. Both obtain the entry object first, as every
// entry point that may translate does: the log's header is translated. Each is a LogCall
// while it runs, so that the shared library frees a closed log only when no call holds it.
#include <string>

#include "host/cApiSupport.h"
#include "host/entry.h"
#include "hostkit/hostkit.h"
#include "log/logStream.h"
#include "platform/platform.h"

extern "C" {

// The text and its line end go out as one write, so a report never mixes with what
// another thread writes at the same time. A null text is no report at all. The call is a
// cancellation point, as the write it makes would be without the library: the write
// itself is never cut short (the log defers cancellation across it), and a cancellation
// that came meanwhile takes effect once the report is whole and the log's lock free.
void HOSTKIT_CALL hostkit_log_line(hostkit_entry*, const char* text) {
    if (text == nullptr) return;
    const hostkit::LogCall call;
    hostkit::guardedCall([&] {
        (void)hostkit::processEntry();
        hostkit::errorLog()->writeLine(text);
    });
    hostkit::platform::cancellationPoint();
}

size_t HOSTKIT_CALL hostkit_log_path(hostkit_entry*, char* out, size_t capacity) {
    const hostkit::LogCall call;
    return hostkit::guardedCall(out, capacity, [&]() -> std::size_t {
        (void)hostkit::processEntry();
        return hostkit::copyToBuffer(hostkit::errorLogPath(), out, capacity);
    });
}

size_t HOSTKIT_CALL hostkit_log_path_w(hostkit_entry*, uint16_t* out, size_t capacity) {
    const hostkit::LogCall call;
    return hostkit::guardedCall(out, capacity, [&]() -> std::size_t {
        return hostkit::copyToBuffer(hostkit::errorLogPathUtf16(), out, capacity);
    });
}

}  // extern "C"
