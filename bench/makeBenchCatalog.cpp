// Writes the .po source of a benchmark catalogue: COUNT messages, each key at least
// MINIMUM_LENGTH characters, in a shuffled order. msgfmt makes the catalogue of it.
//
//     makeBenchCatalog OUTPUT.po COUNT MINIMUM_LENGTH
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <random>
#include <vector>

#include "benchMessages.h"

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    const auto count = static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10));
    const auto minimumLength = static_cast<std::size_t>(std::strtoul(argv[3], nullptr, 10));
    std::FILE* out = std::fopen(argv[1], "w");
    if (out == nullptr) return 1;
    std::fprintf(out,
                 "msgid \"\"\nmsgstr \"\"\n\"Project-Id-Version: hostkit benchmarks\\n\"\n\"Language: en\\n\"\n"
                 "\"MIME-Version: 1.0\\n\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
                 "\"Content-Transfer-Encoding: 8bit\\n\"\n\n");
    std::vector<std::uint32_t> order(count);
    std::iota(order.begin(), order.end(), 0U);
    std::shuffle(order.begin(), order.end(), std::mt19937(12345));
    for (const std::uint32_t index : order) {
        const std::string key = hostkit::bench::messageKey(index, minimumLength);
        std::fprintf(out, "msgid \"%s\"\nmsgstr \"%s\"\n\n", key.c_str(),
                     hostkit::bench::messageTranslation(key).c_str());
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
