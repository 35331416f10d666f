// The iconv descriptors of the POSIX converters: a process-wide pool that needs no
// destructor, so a conversion works at any time, also from an exit-time function or a
// static destructor, and nothing keeps the library from being unloaded.
#pragma once

#include <iconv.h>

#include <cstdint>

namespace hostkit::platform {

// glibc's name of a code page that no table covers and iconv converts; null for every
// other code page.
const char* iconvCodePageName(std::uint32_t codePage) noexcept;

// A descriptor between UTF-16LE and the code page (iconvCodePageName) for one conversion, in its initial
// state: taken from the pool when one of its kind rests there, opened otherwise, and
// given back to the pool when the lease ends (closed only when the pool is closed or has
// no room). False when iconv cannot open the conversion; nothing of that is remembered,
// so a failure for want of descriptors or memory lasts no longer than its cause.
class IconvLease {
public:
    IconvLease(std::uint32_t codePage, bool toWide) noexcept;
    ~IconvLease();
    IconvLease(const IconvLease&) = delete;
    IconvLease& operator=(const IconvLease&) = delete;

    explicit operator bool() const noexcept { return descriptor != invalidDescriptor(); }
    iconv_t get() const noexcept { return descriptor; }

    static iconv_t invalidDescriptor() noexcept { return reinterpret_cast<iconv_t>(-1); }

private:
    std::uint64_t key;
    iconv_t descriptor;
};

}  // namespace hostkit::platform
