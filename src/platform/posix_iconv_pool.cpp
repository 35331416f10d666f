// The pool behind IconvLease. Every slot is two constant-initialised atomics: the key
// (code page and direction) it serves, set once, and the descriptor resting in it, or
// null. A lease takes a descriptor by exchanging it out of a slot of its key and gives it
// back by a compare-exchange into an empty one, so no descriptor is ever used by two
// threads and nothing needs a lock. A function registered with atexit at load closes the
// pool; leases after that open and close their own descriptor. (Where that stands in
// the library's exit order: log/logStream.cpp.)
#if !defined(_WIN32)

#include "platform/posix_iconv_pool.h"

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

namespace hostkit::platform {

namespace {

constexpr std::size_t kSlots = 32;

struct Slot {
    std::atomic<std::uint64_t> key;  // 0 while the slot serves no key yet
    std::atomic<iconv_t> descriptor;  // resting here; invalidDescriptor(): the code page is unknown
};

Slot gSlots[kSlots];  // zero-initialised before any code runs
std::atomic<bool> gClosed{false};

// Never 0: the direction in bit 0, the code page above it, plus one bit to tell it from an
// unused slot.
std::uint64_t keyOf(std::uint32_t codePage, bool toWide) noexcept {
    return (std::uint64_t{1} << 40) | (std::uint64_t{codePage} << 1) | (toWide ? 1U : 0U);
}

iconv_t openDescriptor(std::uint32_t codePage, bool toWide) noexcept {
    char name[16];
    std::snprintf(name, sizeof name, "CP%lu", static_cast<unsigned long>(codePage));
    return toWide ? iconv_open("UTF-16LE", name) : iconv_open(name, "UTF-16LE");
}

void closeDescriptor(iconv_t descriptor) noexcept {
    if (descriptor != nullptr && descriptor != IconvLease::invalidDescriptor()) iconv_close(descriptor);
}

// Puts the descriptor (or the "unknown" mark) into an empty slot of its key, claiming a
// free slot for the key when it has none; false when the pool is full.
bool rest(std::uint64_t key, iconv_t descriptor) noexcept {
    for (int pass = 0; pass < 2; ++pass) {
        for (Slot& slot : gSlots) {
            std::uint64_t served = slot.key.load(std::memory_order_acquire);
            if (served == 0 && pass == 1) {
                if (!slot.key.compare_exchange_strong(served, key, std::memory_order_acq_rel)) {
                    if (served != key) continue;
                } else {
                    served = key;
                }
            }
            if (served != key) continue;
            iconv_t empty = nullptr;
            if (slot.descriptor.compare_exchange_strong(empty, descriptor, std::memory_order_acq_rel)) {
                // Closed meanwhile: whatever rests here now is closed here.
                if (gClosed.load()) closeDescriptor(slot.descriptor.exchange(nullptr));
                return true;
            }
        }
    }
    return false;
}

void closePool() noexcept {
    gClosed.store(true);
    for (Slot& slot : gSlots) closeDescriptor(slot.descriptor.exchange(nullptr));
}

__attribute__((constructor)) void registerClosePool() {
    std::atexit(closePool);
}

}  // namespace

IconvLease::IconvLease(std::uint32_t codePage, bool toWide) noexcept
    : key(keyOf(codePage, toWide)), descriptor(invalidDescriptor()), owned(false) {
    if (!gClosed.load()) {
        for (Slot& slot : gSlots) {
            if (slot.key.load(std::memory_order_acquire) != key) continue;
            iconv_t resting = slot.descriptor.load(std::memory_order_acquire);
            if (resting == invalidDescriptor()) return;  // known to be unknown: fails fast
            if (resting == nullptr) continue;
            if (slot.descriptor.compare_exchange_strong(resting, nullptr, std::memory_order_acq_rel)) {
                descriptor = resting;
                owned = true;
                iconv(descriptor, nullptr, nullptr, nullptr, nullptr);  // the initial state
                return;
            }
        }
    }
    descriptor = openDescriptor(codePage, toWide);
    owned = static_cast<bool>(*this);
    if (!owned && !gClosed.load()) static_cast<void>(rest(key, invalidDescriptor()));
}

IconvLease::~IconvLease() {
    if (!owned) return;
    if (gClosed.load() || !rest(key, descriptor)) iconv_close(descriptor);
}

}  // namespace hostkit::platform

#endif  // !_WIN32
