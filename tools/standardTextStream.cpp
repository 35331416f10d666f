/*
 * Collects output in held_ and passes it to platform::writeUtf8Text once kHeldLimit is reached or
 * the stream is flushed. No put area is ever set, so single characters arrive through overflow and
 * longer runs through xsputn. A failed write clears good_ for the rest of the buffer's life.
 */
#include "standardTextStream.h"

#include <cstddef>

#include "platform/utfPrimitives.h"

namespace hostkit {

namespace {

// Text held before it is handed on without a flush.
constexpr std::size_t kHeldLimit = std::size_t{16} * 1024;

bool isContinuation(char byte) { return platform::isUtf8Continuation(static_cast<unsigned char>(byte)); }

std::size_t sequenceLength(char byte) {
    const auto lead = static_cast<unsigned char>(byte);
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

// Where the held text may be cut: before a last sequence that is not complete.
std::size_t wholeSequences(const std::string& text) {
    // For "a" E2 82, start ends at the E2: two bytes are there and three needed, so the cut is 1.
    std::size_t start = text.size();
    while (start > 0 && text.size() - start < 4 && isContinuation(text[start - 1])) --start;
    if (start == 0) return text.size();
    --start;
    return text.size() - start < sequenceLength(text[start]) ? start : text.size();
}

}  // namespace

StandardTextBuffer::int_type StandardTextBuffer::overflow(int_type character) {
    if (traits_type::eq_int_type(character, traits_type::eof())) return traits_type::not_eof(character);
    held_.push_back(traits_type::to_char_type(character));
    if (held_.size() >= kHeldLimit) hand(false);
    return character;
}

std::streamsize StandardTextBuffer::xsputn(const char* text, std::streamsize count) {
    held_.append(text, static_cast<std::size_t>(count));
    if (held_.size() >= kHeldLimit) hand(false);
    return count;
}

int StandardTextBuffer::sync() {
    hand(true);
    // The -1 makes a flush of the owning ostream set badbit; overflow and xsputn report success
    // even after a failed write.
    return good_ ? 0 : -1;
}

void StandardTextBuffer::hand(bool final) {
    const std::size_t length = final ? held_.size() : wholeSequences(held_);
    if (length == 0) return;
    if (!platform::writeUtf8Text(stream_, held_.data(), length)) good_ = false;
    // Erased even when the write failed, so held_ cannot grow without bound. Without final, at
    // most three bytes remain.
    held_.erase(0, length);
}

}  // namespace hostkit
