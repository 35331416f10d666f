// std::ostream buffers over the platform's console-aware standard streams: the tool
// writes UTF-8, and a Windows console shows it as the characters it stands for.
#pragma once

#include <streambuf>
#include <string>

#include "platform/standardStreams.h"

namespace hostkit {

class StandardTextBuffer : public std::streambuf {
public:
    explicit StandardTextBuffer(platform::StandardStream stream) : stream_(stream) {}
    StandardTextBuffer(const StandardTextBuffer&) = delete;
    StandardTextBuffer& operator=(const StandardTextBuffer&) = delete;
    ~StandardTextBuffer() override { StandardTextBuffer::sync(); }

    // Whether every write so far reached the stream.
    bool good() const { return good_; }

protected:
    int_type overflow(int_type character) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;

private:
    // Hands over everything held but a UTF-8 sequence still incomplete at its end (all
    // of it when final).
    void hand(bool final);

    platform::StandardStream stream_;
    std::string held_;
    bool good_ = true;
};

}  // namespace hostkit
