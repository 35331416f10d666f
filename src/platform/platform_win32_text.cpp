// The converters of the Windows backend: kernel32's own.
#if defined(_WIN32)

#include <windows.h>

#include "platform/platform.h"

namespace hostkit::platform {

namespace {

// Converts text between code pages and UTF-16 through a replaceable table of two function
// pointers, while a constant table keeps the kernel32 pair.
static_assert(sizeof(wchar_t) == sizeof(WCHAR), "wchar_t is a UTF-16 unit on Windows");

// Must run straight after the failed call, before another API call can overwrite the thread's last
// error.
ConversionError lastConversionError() {
    return GetLastError() == ERROR_INSUFFICIENT_BUFFER ? ConversionError::bufferTooSmall
                                                       : ConversionError::other;
}

int multiByteToWide(std::uint32_t codePage, const char* source, wchar_t* out, int capacity,
                    ConversionError* error) {
    // Length -1 reads up to the NUL and counts it, so "ab" answers 3 and an empty string 1; 0
    // therefore always means failure.
    const int written = MultiByteToWideChar(codePage, 0, source, -1, out, capacity);
    if (written == 0) *error = lastConversionError();
    return written;
}

int wideToMultiByte(std::uint32_t codePage, const wchar_t* source, char* out, int capacity,
                    ConversionError* error) {
    // The last two arguments must be null for UTF-8, or the call fails.
    const int written = WideCharToMultiByte(codePage, 0, source, -1, out, capacity, nullptr, nullptr);
    if (written == 0) *error = lastConversionError();
    return written;
}

const Converters kSystemConverters = {multiByteToWide, wideToMultiByte};
Converters gConverters = kSystemConverters;

}  // namespace

Converters& converters() { return gConverters; }
const Converters& systemConverters() { return kSystemConverters; }

}  // namespace hostkit::platform

#endif  // _WIN32
