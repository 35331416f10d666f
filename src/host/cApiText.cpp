// The C entry points of text conversion.
#include <string>

#include "host/cApiSupport.h"
#include "hostkit/hostkit.h"
#include "text/gstringUtil.h"

extern "C" {

size_t HOSTKIT_CALL hostkit_to_wide(const char* text, size_t length, uint32_t code_page, uint16_t* out,
                                    size_t capacity) {
    return hostkit::guardedCall(out, capacity, [&]() -> std::size_t {
        if (text == nullptr) length = 0;
        return hostkit::copyToBuffer(hostkit::toWide(std::string(text == nullptr ? "" : text, length), code_page),
                                     out, capacity);
    });
}

size_t HOSTKIT_CALL hostkit_to_narrow(const uint16_t* text, size_t length, uint32_t code_page, char* out,
                                      size_t capacity) {
    return hostkit::guardedCall(out, capacity, [&]() -> std::size_t {
        std::wstring wide;
        if (text != nullptr) wide.assign(text, text + length);
        return hostkit::copyToBuffer(hostkit::toNarrow(wide, code_page), out, capacity);
    });
}

}  // extern "C"
