// The C entry points of localisation: the entry object and translate.
#include "host/cApiSupport.h"
#include "host/entry.h"
#include "hostkit/hostkit.h"
#include "localisation/translator.h"

extern "C" {

hostkit_entry* HOSTKIT_CALL hostkit_entry_get(void) {
    return &hostkit::processEntry();
}

// The entry is not needed to translate: the translator is process-wide. A host that
// translates before it has the entry gets the keys back.
size_t HOSTKIT_CALL hostkit_translate(hostkit_entry*, const char* key, uint16_t* out, size_t capacity) {
    return hostkit::guardedCall(out, capacity,
                                [&]() -> std::size_t { return hostkit::copyToBuffer(hostkit::translate(key), out, capacity); });
}

}  // extern "C"
