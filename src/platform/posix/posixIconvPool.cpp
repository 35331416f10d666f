// The pool behind IconvLease. A descriptor that iconv closes as the last one of its
// conversion unloads the module behind it, and the next open loads it again: hundreds of
// microseconds where a conversion takes a tenth of one. So every descriptor a conversion
// opened rests in the pool afterwards, for every code page and direction the process uses
// and for as many threads as convert at once, and a code page iconv cannot open takes
// nothing (glibc reports a module it cannot load for want of descriptors or memory as an
// unknown conversion, so no failure is remembered: asking again costs about as much as a
// pooled conversion).
//
// The pool is an open-addressing table of constant-initialised atomics: each slot holds a
// key (code page and direction), claimed once and never changed, and the descriptor
// resting in it, or null. A key's slots follow its home slot; all of them lie before the
// first unclaimed one, since a slot is claimed only by the first giving back to find it
// unclaimed. A lease takes a descriptor by a compare-exchange out of a slot of its key and
// gives it back by a compare-exchange into an empty one, so no descriptor is ever used by
// two threads and nothing is allocated. Only with more descriptors in use at once than the
// table has slots does a lease close its descriptor, while the others of its kind keep the
// module. A function registered with atexit at load closes the pool; leases after that
// open and close their own descriptor. (Where that stands in the library's exit order:
// log/logStream.cpp.)
//
// Why no lock: the same table under one mutex made 16 threads converting 932, 936 and 949
// at once take 0.67 to 1.52 us a conversion against 135 to 170 ns lock-free, in three
// runs side by side (bench/converterPool_bench on 15 cores; one thread 280 to 317 ns
// either way), since every conversion takes the lock twice. And a child forked while
// another thread converts finds a lock-free pool usable, where a mutex could stay held for
// ever. Every atomic operation is sequentially consistent (on x86-64 the same machine code
// as the weakest orders that work): a give-back racing closePool either sees the pool
// closed or has its descriptor swept by it, never neither.

#include "platform/posix/posixIconvPool.h"
#include "platform/posix/posixIconvPoolTestSeams.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>

namespace hostkit::platform {

const char* iconvCodePageName(std::uint32_t codePage) noexcept {
    switch (codePage) {
        case 50220:
        case 50221:
        case 50222: return "ISO-2022-JP";
        case 50225: return "ISO-2022-KR";
        case 50227: return "ISO-2022-CN";
        case 50229: return "ISO-2022-CN-EXT";
        case 51932: return "EUC-JP";
        case 51936: return "EUC-CN";
        case 51949: return "EUC-KR";
        case 54936: return "GB18030";
        default: return nullptr;
    }
}

namespace {

// Four times the keys iconv serves (the code pages of iconvCodePageName, two directions
// each), so that threads converting at once find room too.
constexpr std::size_t kSlotBits = 7;
constexpr std::size_t kSlots = std::size_t{1} << kSlotBits;

struct Slot {
    std::atomic<std::uint64_t> key;   // 0 while no key has claimed the slot
    std::atomic<iconv_t> descriptor;  // resting here, or null
};

Slot gSlots[kSlots];  // zero-initialised before any code runs
std::atomic<bool> gClosed{false};
IconvGiveBackPause gGiveBackPause = nullptr;

// Never 0: the direction in bit 0, the code page above it, plus one bit to tell it from an
// unclaimed slot.
std::uint64_t keyOf(std::uint32_t codePage, bool toWide) noexcept {
    return (std::uint64_t{1} << 40) | (std::uint64_t{codePage} << 1) | (toWide ? 1U : 0U);
}

// The slots of a key, from its home slot on (Fibonacci hashing spreads neighbouring code
// pages), i steps away.
Slot& slotOf(std::uint64_t key, std::size_t i) noexcept {
    const auto home = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> (64 - kSlotBits));
    return gSlots[(home + i) & (kSlots - 1)];
}

// Whether iconv has read its list of conversions: glibc reads it on the first open of a
// process and keeps what it found, an empty list too.
std::atomic<bool> gListRead{false};

// Whether the process can open one more file now. glibc reads its list through a file, and
// a list it could not read for want of descriptors would leave every code page of iconv
// unknown for good; so iconv is not asked until it can read it.
bool descriptorAvailable() noexcept {
    const int probe = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (probe < 0) return errno != EMFILE && errno != ENFILE;
    close(probe);
    return true;
}

iconv_t openDescriptor(std::uint32_t codePage, bool toWide) noexcept {
    const char* const name = iconvCodePageName(codePage);
    if (name == nullptr) return IconvLease::invalidDescriptor();
    if (!gListRead.load() && !descriptorAvailable()) return IconvLease::invalidDescriptor();
    const iconv_t descriptor = toWide ? iconv_open("UTF-16LE", name) : iconv_open(name, "UTF-16LE");
    if (descriptor != IconvLease::invalidDescriptor()) gListRead.store(true);
    return descriptor;
}

void closeDescriptor(iconv_t descriptor) noexcept {
    if (descriptor != nullptr) iconv_close(descriptor);
}

// A descriptor of the key resting in the pool, taken out of it; null when none rests.
iconv_t take(std::uint64_t key) noexcept {
    for (std::size_t i = 0; i < kSlots; ++i) {
        Slot& slot = slotOf(key, i);
        const std::uint64_t served = slot.key.load();
        if (served == 0) return nullptr;  // the key has no slot further on
        if (served != key) continue;
        iconv_t resting = slot.descriptor.load();
        if (resting != nullptr && slot.descriptor.compare_exchange_strong(resting, nullptr)) {
            return resting;
        }
    }
    return nullptr;
}

// Puts the descriptor into an empty slot of its key, claiming the first unclaimed slot for
// the key when it has none; false when the table has no room.
bool rest(std::uint64_t key, iconv_t descriptor) noexcept {
    for (std::size_t i = 0; i < kSlots; ++i) {
        Slot& slot = slotOf(key, i);
        std::uint64_t served = slot.key.load();
        if (served == 0 && slot.key.compare_exchange_strong(served, key)) served = key;
        if (served != key) continue;
        iconv_t empty = nullptr;
        if (slot.descriptor.compare_exchange_strong(empty, descriptor)) {
            // The pool closed after this lease found it open, and its sweep may have
            // passed this slot: whatever rests here now is closed here.
            if (gClosed.load()) closeDescriptor(slot.descriptor.exchange(nullptr));
            return true;
        }
    }
    return false;
}

void closePool() noexcept {
    gClosed.store(true);
    for (Slot& slot : gSlots) closeDescriptor(slot.descriptor.exchange(nullptr));
}

__attribute__((constructor)) void registerClosePool() { std::atexit(closePool); }

}  // namespace

IconvGiveBackPause& iconvGiveBackPauseForTesting() { return gGiveBackPause; }

void closeIconvPoolForTesting() noexcept { closePool(); }

IconvLease::IconvLease(std::uint32_t codePage, bool toWide) noexcept
    : key(keyOf(codePage, toWide)), descriptor(invalidDescriptor()) {
    if (!gClosed.load()) {
        if (iconv_t resting = take(key)) {
            descriptor = resting;
            iconv(descriptor, nullptr, nullptr, nullptr, nullptr);  // the initial state
            return;
        }
    }
    descriptor = openDescriptor(codePage, toWide);
}

IconvLease::~IconvLease() {
    if (!*this) return;
    if (gClosed.load()) {
        iconv_close(descriptor);
        return;
    }
    if (gGiveBackPause != nullptr) gGiveBackPause();
    if (!rest(key, descriptor)) iconv_close(descriptor);
}

}  // namespace hostkit::platform
