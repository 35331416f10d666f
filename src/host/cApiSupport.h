// What every C entry point shares: one filter that keeps exceptions from crossing the
// interface, and the copy of a result into the caller's buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#if defined(__GLIBCXX__)  // set by the standard headers above
#include <cxxabi.h>
#endif

#include "platform/utfPrimitives.h"

namespace hostkit {

// Copies at most capacity-1 elements of text and a terminator into out (nothing when
// out is null or capacity is 0) and answers the whole length of text.
template <typename Unit, typename Char>
std::size_t copyToBuffer(const std::basic_string<Char>& text, Unit* out, std::size_t capacity) noexcept {
    if (out != nullptr && capacity > 0) {
        const std::size_t count = text.size() < capacity ? text.size() : capacity - 1;
        for (std::size_t i = 0; i < count; ++i) {
            out[i] = static_cast<Unit>(platform::elementBits(text[i]));
        }
        out[count] = 0;
    }
    return text.size();
}

// Whether a text of length elements can exist at all: no buffer is larger than the
// largest object, so a longer one is refused before any pointer is computed from it.
template <typename Element>
constexpr bool possibleLength(std::size_t length) noexcept {
    return length <= static_cast<std::size_t>(std::numeric_limits<std::ptrdiff_t>::max()) / sizeof(Element);
}

// The answer to a call that gives nothing: just the terminator, when there is room.
template <typename Unit>
std::size_t terminateOnly(Unit* out, std::size_t capacity) noexcept {
    if (out != nullptr && capacity > 0) out[0] = 0;
    return 0;
}

// A thread that is being cancelled (pthread_cancel, pthread_exit) unwinds its stack by an
// exception of the runtime's own that must never be stopped: catching it for good aborts
// the process. The filters let it pass; it is not an error of the call.
#if defined(__GLIBCXX__)
#define HOSTKIT_LET_THREAD_CANCELLATION_PASS \
    catch (abi::__forced_unwind&) {          \
        throw;                               \
    }
#else
#define HOSTKIT_LET_THREAD_CANCELLATION_PASS
#endif

// Runs body and answers its result; any exception gives 0, leaving out (when given)
// holding just the terminator. Not noexcept, so that a cancellation passes.
template <typename Unit, typename Body>
std::size_t guardedCall(Unit* out, std::size_t capacity, Body&& body) {
    try {
        return body();
    }
    HOSTKIT_LET_THREAD_CANCELLATION_PASS
    catch (...) {
        return terminateOnly(out, capacity);
    }
}

// The same for entry points that answer nothing.
template <typename Body>
void guardedCall(Body&& body) {
    try {
        body();
    }
    HOSTKIT_LET_THREAD_CANCELLATION_PASS
    catch (...) {
    }
}

}  // namespace hostkit
