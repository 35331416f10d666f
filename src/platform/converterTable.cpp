// The table every conversion goes through, the same for every backend. Constant-
// initialised, so a conversion finds the backend's converters at any time, also during
// another unit's static initialisation or at exit.
#include "platform/platform.h"
#include "platform/platformTestSeams.h"
#include "platform/systemConverters.h"

namespace hostkit::platform {

namespace {

constexpr Converters kSystemConverters = {systemMultiByteToWide, systemWideToMultiByte, systemMultiByteToUnits,
                                          systemUnitsToMultiByte};
Converters gConverters = kSystemConverters;

}  // namespace

const Converters& converters() { return gConverters; }

Converters& convertersForTesting() { return gConverters; }

const Converters& systemConverters() { return kSystemConverters; }

}  // namespace hostkit::platform
