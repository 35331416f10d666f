// The converters of the Windows backend: kernel32's own, whose answer to a null buffer of
// capacity 0 is already the size query of platform.h.

#include <windows.h>

#include "platform/platform.h"
#include "platform/systemConverters.h"

namespace hostkit::platform {

namespace {

static_assert(sizeof(wchar_t) == sizeof(WCHAR), "wchar_t is a UTF-16 unit on Windows");

ConversionError lastConversionError() {
    return GetLastError() == ERROR_INSUFFICIENT_BUFFER ? ConversionError::bufferTooSmall : ConversionError::other;
}

}  // namespace

int systemMultiByteToWide(std::uint32_t codePage, const char* source, wchar_t* out, int capacity,
                          ConversionError* error) {
    const int written = MultiByteToWideChar(codePage, 0, source, -1, out, capacity);
    if (written == 0) *error = lastConversionError();
    return written;
}

int systemWideToMultiByte(std::uint32_t codePage, const wchar_t* source, char* out, int capacity,
                          ConversionError* error) {
    const int written = WideCharToMultiByte(codePage, 0, source, -1, out, capacity, nullptr, nullptr);
    if (written == 0) *error = lastConversionError();
    return written;
}

// The C interface's units are the system's own wide characters.
int systemMultiByteToUnits(std::uint32_t codePage, const char* source, int length, std::uint16_t* out, int capacity,
                           ConversionError* error) {
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the same 16-bit units
    const int written = MultiByteToWideChar(codePage, 0, source, length, reinterpret_cast<wchar_t*>(out), capacity);
    if (written == 0) *error = lastConversionError();
    return written;
}

int systemUnitsToMultiByte(std::uint32_t codePage, const std::uint16_t* source, int length, char* out, int capacity,
                           ConversionError* error) {
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the same 16-bit units
    const int written = WideCharToMultiByte(codePage, 0, reinterpret_cast<const wchar_t*>(source), length, out,
                                            capacity, nullptr, nullptr);
    if (written == 0) *error = lastConversionError();
    return written;
}

// Never called (kSystemConvertsInto is false here): Windows' converters are reached only
// through the calls above.
std::size_t systemWidenInto(std::uint32_t, const char*, std::size_t, std::uint16_t*, std::size_t) {
    return kNotConverted;
}

std::size_t systemNarrowInto(std::uint32_t, const std::uint16_t*, std::size_t, char*, std::size_t) {
    return kNotConverted;
}

}  // namespace hostkit::platform
