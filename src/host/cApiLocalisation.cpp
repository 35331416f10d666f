// The C entry points of localisation: the entry object, its catalogue's folder and
// translate.
#include "host/cApiSupport.h"
#include "host/catalogFolder.h"
#include "host/entry.h"
#include "hostkit/hostkit.h"
#include "localisation/translator.h"

extern "C" {

hostkit_entry* HOSTKIT_CALL hostkit_entry_get(void) {
    return &hostkit::processEntry();
}

int HOSTKIT_CALL hostkit_set_catalog_folder(const char* folder) {
    return static_cast<int>(hostkit::guardedCall(static_cast<char*>(nullptr), 0, [&]() -> std::size_t {
        return hostkit::nameCatalogFolder(folder) ? 1 : 0;
    }));
}

// The entry object is obtained first, whatever the host passes: its creation selects the
// catalogue, which must be done before any lookup reads it. The translation is widened
// straight into out.
size_t HOSTKIT_CALL hostkit_translate(hostkit_entry*, const char* key, uint16_t* out, size_t capacity) {
    return hostkit::guardedCall(out, capacity, [&]() -> std::size_t {
        (void)hostkit::processEntry();
        return hostkit::translate(key, out, capacity);
    });
}

}  // extern "C"
