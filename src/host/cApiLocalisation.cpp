// The C entry points of localisation: the entry object, its catalogue's folder and
// translate.
#include <cstddef>
#include <cstdint>

#include "host/cApiSupport.h"
#include "host/catalogFolder.h"
#include "host/entry.h"
#include "hostkit/hostkit.h"
#include "localisation/translator.h"

extern "C" {

hostkit_entry* HOSTKIT_CALL hostkit_entry_get(void) { return &hostkit::processEntry(); }

int HOSTKIT_CALL hostkit_set_catalog_folder(const char* folder) {
    return static_cast<int>(hostkit::guardedCall(
        static_cast<char*>(nullptr), 0, [&]() -> std::size_t { return hostkit::nameCatalogFolder(folder) ? 1 : 0; }));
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

size_t HOSTKIT_CALL hostkit_translate_found(hostkit_entry*, const char* key, uint16_t* out, size_t capacity,
                                            int* found) {
    bool kept = false;
    const std::size_t length = hostkit::guardedCall(out, capacity, [&]() -> std::size_t {
        (void)hostkit::processEntry();
        return hostkit::translateFound(key, out, capacity, kept);
    });
    if (found != nullptr) *found = kept ? 1 : 0;
    return length;
}

size_t HOSTKIT_CALL hostkit_catalog_size(hostkit_entry*) {
    return hostkit::guardedCall(static_cast<char*>(nullptr), 0, [&]() -> std::size_t {
        (void)hostkit::processEntry();
        return hostkit::processTranslator().catalogSize();
    });
}

size_t HOSTKIT_CALL hostkit_catalog_key(hostkit_entry*, size_t index, char* out, size_t capacity) {
    return hostkit::guardedCall(out, capacity, [&]() -> std::size_t {
        (void)hostkit::processEntry();
        if (index > UINT32_MAX) return hostkit::terminateOnly(out, capacity);
        return hostkit::processTranslator().catalogKey(static_cast<std::uint32_t>(index), out, capacity);
    });
}

}  // extern "C"
