// The backend's own converters, with the contracts of MultiByteToWideFn,
// WideToMultiByteFn, MultiByteToUnitsFn and UnitsToMultiByteFn: win32Text.cpp or posixText.cpp defines them,
// and converterTable.cpp puts them in the table every conversion goes through.
#pragma once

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

}  // namespace hostkit::platform
