// Placeholder C entry points of the error log until the log lands.
#include <string>

#include "host/cApiSupport.h"
#include "hostkit/hostkit.h"

extern "C" {

void HOSTKIT_CALL hostkit_log_line(hostkit_entry*, const char*) {}

size_t HOSTKIT_CALL hostkit_log_path(hostkit_entry*, char* out, size_t capacity) {
    return hostkit::copyToBuffer(std::string(), out, capacity);
}

}  // extern "C"
