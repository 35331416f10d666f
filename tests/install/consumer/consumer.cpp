// Calls the installed library from C++: the header is usable as it is, and a key with
// no catalogue around comes back as itself, without its context tag.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "hostkit/hostkit.h"

int main() {
    hostkit_entry* entry = hostkit_entry_get();
    const size_t length = hostkit_translate(entry, "m|Open", nullptr, 0);
    std::vector<uint16_t> out(length + 1);
    hostkit_translate(entry, "m|Open", out.data(), out.size());
    const uint16_t expected[] = {'O', 'p', 'e', 'n', 0};
    if (length != 4 || !std::equal(out.begin(), out.end(), expected)) {
        std::fprintf(stderr, "hostkit_translate answered %u\n", static_cast<unsigned>(length));
        return 1;
    }
    return 0;
}
