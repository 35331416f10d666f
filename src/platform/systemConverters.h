// The backend's own converters, with the contracts of MultiByteToWideFn,
// WideToMultiByteFn, MultiByteToUnitsFn and UnitsToMultiByteFn: win32Text.cpp or posixText.cpp defines them,
// and converterTable.cpp puts them in the table every conversion goes through.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

namespace hostkit::platform {

int systemMultiByteToWide(std::uint32_t codePage, const char* source, wchar_t* out, int capacity,
                          ConversionError* error);
int systemWideToMultiByte(std::uint32_t codePage, const wchar_t* source, char* out, int capacity,
                          ConversionError* error);
int systemMultiByteToUnits(std::uint32_t codePage, const char* source, int length, std::uint16_t* out, int capacity,
                           ConversionError* error);
int systemUnitsToMultiByte(std::uint32_t codePage, const std::uint16_t* source, int length, char* out, int capacity,
                           ConversionError* error);

// Whether the backend also converts straight into the caller's room, below. The table
// engine and iconv do. Windows' converters size a result only by converting it, so there
// the calls above are the only road, and the functions below are never called.
#if defined(_WIN32)
inline constexpr bool kSystemConvertsInto = false;
#else
inline constexpr bool kSystemConvertsInto = true;
#endif

// What systemMultiByteToUnits and systemUnitsToMultiByte convert, with no size query and
// no int lengths: the length elements at source (every one, NULs included) into out,
// which holds capacity elements. Answers the number of elements of the whole result, of
// which out holds the first capacity or fewer; kNotConverted when the code page is refused.
inline constexpr std::size_t kNotConverted = static_cast<std::size_t>(-1);
std::size_t systemWidenInto(std::uint32_t codePage, const char* source, std::size_t length, std::uint16_t* out,
                            std::size_t capacity);
std::size_t systemNarrowInto(std::uint32_t codePage, const std::uint16_t* source, std::size_t length, char* out,
                             std::size_t capacity);

}  // namespace hostkit::platform
