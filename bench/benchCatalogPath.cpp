// Prints the path of the catalogue the host's-path benchmarks translate with, for the
// binding's benchmarks (on .NET and under Mono), which take the same one.
#include <cstdio>

#include "benchCatalogChoice.h"

int main() {
    const hostkit::bench::BenchCatalogue catalogue =
        hostkit::bench::chooseBenchCatalogue(HOSTKIT_BENCH_CATALOGS, "hostkitbench");
    if (catalogue.keys.empty()) return 1;
    std::printf("%s\n", catalogue.path.c_str());
    return 0;
}
