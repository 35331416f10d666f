// The catalogue the host's-path benchmarks translate with: a real one of the system
// when there is one, else the generated one. The C-interface benchmark and the
// binding's benchmarks take the same file and the same keys.
#pragma once

#include <string>
#include <vector>

namespace hostkit::bench {

struct BenchCatalogue {
    std::string path;      // the .mo file
    std::string base;      // the directory bindtextdomain is given
    std::string language;  // the directory of the language under base
    std::string domain;    // the file name without ".mo"
    // Keys that both dgettext and the library translate, each with its translation's
    // first form (as bytes of the file).
    std::vector<std::string> keys;
    std::vector<std::string> translations;
};

// Chooses the largest program catalogue in German (or in the language
// HOSTKIT_BENCH_LANGUAGE names, "ru" say, whose translations are all beyond ASCII) under
// /usr/share/locale (the ISO code
// tables are left out: they are lists of names, not messages) of at least 1,000 usable
// keys, else the generated one at generatedPath (base/en/LC_MESSAGES/domain.mo). Empty
// keys when nothing can be read.
BenchCatalogue chooseBenchCatalogue(const std::string& generatedBase, const std::string& generatedDomain);

}  // namespace hostkit::bench
