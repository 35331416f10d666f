// The C entry points of the error log. Both obtain the entry object first, as every
// entry point that may translate does: the log's header is translated. Each is a LogCall
// while it runs, so that the shared library frees a closed log only when no call holds it.
#include <string>

#include "host/cApiSupport.h"
#include "host/entry.h"
#include "hostkit/hostkit.h"
#include "log/logStream.h"

extern "C" {

// The text and its line end go out as one write, so a report never mixes with what
// another thread writes at the same time. A null text is no report at all.
void HOSTKIT_CALL hostkit_log_line(hostkit_entry*, const char* text) {
    if (text == nullptr) return;
    const hostkit::LogCall call;
    hostkit::guardedCall([&] {
        (void)hostkit::processEntry();
        hostkit::errorLog()->writeLine(text);
    });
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
