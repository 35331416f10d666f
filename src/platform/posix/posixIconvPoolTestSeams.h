// Seams of the POSIX converter pool for tests: the library never includes this header.
#pragma once

namespace hostkit::platform {

// Called by a lease giving its descriptor back, after it found the pool open and before
// it puts the descriptor into a slot: a test stops there, or closes the pool there, to
// see a give-back race the pool's close. Null as the library starts; only one test at a
// time may set it, and only while no other thread converts.
using IconvGiveBackPause = void (*)();
IconvGiveBackPause& iconvGiveBackPauseForTesting();

// Closes the pool as the process's exit does: every resting descriptor is closed, and
// leases from then on open and close their own.
void closeIconvPoolForTesting() noexcept;

}  // namespace hostkit::platform
