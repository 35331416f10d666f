// The C entry points of text conversion. The result is written straight into the
// caller's buffer when it fits; nothing of the text is copied into a string first.
#include <cstddef>
#include <cstdint>

#include "host/cApiSupport.h"
#include "hostkit/hostkit.h"
#include "text/gstringUtil.h"

extern "C" {

size_t HOSTKIT_CALL hostkit_to_wide(const char* text, size_t length, uint32_t code_page, uint16_t* out,
                                    size_t capacity) {
    return hostkit::guardedCall(out, capacity, [&]() -> std::size_t {
        if (text == nullptr) length = 0;
        if (!hostkit::possibleLength<char>(length)) return hostkit::terminateOnly(out, capacity);
        return hostkit::toWideIntoFromUnterminated(text, length, code_page, out, capacity);
    });
}

size_t HOSTKIT_CALL hostkit_to_narrow(const uint16_t* text, size_t length, uint32_t code_page, char* out,
                                      size_t capacity) {
    return hostkit::guardedCall(out, capacity, [&]() -> std::size_t {
        if (text == nullptr) length = 0;
        if (!hostkit::possibleLength<uint16_t>(length)) return hostkit::terminateOnly(out, capacity);
        return hostkit::toNarrowInto(text, length, code_page, out, capacity);
    });
}

}  // extern "C"
