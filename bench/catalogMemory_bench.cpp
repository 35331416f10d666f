// What a loaded catalogue costs in memory: every allocation made while a catalogue is
// selected is counted (the global operator new of this program counts them), and set
// against the catalogue's file size. Not a timing: the figure is the same on every run.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>

#include "comparison.h"
#include "localisation/translator.h"

namespace {

// Live bytes of the allocations made while counting: as asked for, and as the
// allocator hands them out. Each block carries its size and whether it was counted in a
// header of its own, so that freeing a counted block takes it off again.
bool gCounting = false;
long long gRequested = 0;
long long gUsable = 0;

struct Header {
    std::size_t size;
    std::size_t usable;
    bool counted;
};
constexpr std::size_t kHeader = 32;  // keeps the caller's block aligned for anything
static_assert(sizeof(Header) <= kHeader, "the header fits");

void* allocate(std::size_t size) {
    auto* raw = static_cast<unsigned char*>(std::malloc(size + kHeader));
    if (raw == nullptr) throw std::bad_alloc();
    auto* header = reinterpret_cast<Header*>(raw);
    header->size = size;
    header->usable = malloc_usable_size(raw) - kHeader;
    header->counted = gCounting;
    if (gCounting) {
        gRequested += static_cast<long long>(header->size);
        gUsable += static_cast<long long>(header->usable);
    }
    return raw + kHeader;
}

void release(void* memory) noexcept {
    if (memory == nullptr) return;
    unsigned char* raw = static_cast<unsigned char*>(memory) - kHeader;
    const auto* header = reinterpret_cast<const Header*>(raw);
    if (header->counted) {
        gRequested -= static_cast<long long>(header->size);
        gUsable -= static_cast<long long>(header->usable);
    }
    std::free(raw);
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* memory) noexcept { release(memory); }
void operator delete[](void* memory) noexcept { release(memory); }
void operator delete(void* memory, std::size_t) noexcept { release(memory); }
void operator delete[](void* memory, std::size_t) noexcept { release(memory); }

namespace hostkit::bench {
namespace {

const std::string kCatalogs = HOSTKIT_BENCH_CATALOGS;

struct Catalogue {
    std::string label;
    std::string path;
};

const Catalogue kCatalogues[] = {
    {"10000 messages", kCatalogs + "/en/LC_MESSAGES/hostkitbench.mo"},
    {"1000 padded messages", kCatalogs + "/load-1000.mo"},
    {"10000 padded messages", kCatalogs + "/load-10000.mo"},
    {"100000 messages", kCatalogs + "/load-100000.mo"},
};

std::string bytesText(long long bytes) {
    char text[48];
    std::snprintf(text, sizeof text, "%lld bytes", bytes);
    return text;
}

void catalogueMemory(benchmark::State& state) {
    static bool measured = false;
    for (auto _ : state) {
        if (measured) continue;
        measured = true;
        for (const Catalogue& catalogue : kCatalogues) {
            const auto fileSize = static_cast<long long>(std::filesystem::file_size(catalogue.path));
            // A translator that has made a selection before, as the process-wide one has
            // at the host's first use: only the catalogue itself is counted.
            Translator translator;
            gRequested = gUsable = 0;
            gCounting = true;
            const bool loaded = translator.selectCatalog(catalogue.path);
            gCounting = false;
            if (!loaded) {
                state.SkipWithError(("cannot load " + catalogue.path).c_str());
                return;
            }
            note("memory of a loaded catalogue, " + catalogue.label + " (asked / given by malloc)",
                 bytesText(gRequested) + " / " + bytesText(gUsable), bytesText(fileSize) + " of file",
                 "+" + std::to_string(gRequested - fileSize) + " / +" + std::to_string(gUsable - fileSize) + " bytes",
                 "file size + a constant: a MessageCatalog (" + std::to_string(sizeof(MessageCatalog)) +
                     " bytes) and the path");
        }
    }
}
BENCHMARK(catalogueMemory)->Name("catalogue memory")->Iterations(1);

}  // namespace
}  // namespace hostkit::bench
