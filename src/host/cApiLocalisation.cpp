// Placeholder C entry points of localisation until the entry object lands.
#include "host/cApiSupport.h"
#include "hostkit/hostkit.h"
#include "localisation/translator.h"

struct hostkit_entry {};

extern "C" {

hostkit_entry* HOSTKIT_CALL hostkit_entry_get(void) {
    static hostkit_entry entry;
    return &entry;
}

size_t HOSTKIT_CALL hostkit_translate(hostkit_entry*, const char* key, uint16_t* out, size_t capacity) {
    return hostkit::guardedCall(out, capacity,
                                [&]() -> std::size_t { return hostkit::copyToBuffer(hostkit::translate(key), out, capacity); });
}

}  // extern "C"
