// main of every benchmark: Google Benchmark's console report, then the comparison
// table of this run (markdown, ready for docs/benchmarks.md).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "comparison.h"

namespace hostkit::bench {
namespace {

struct Comparison {
    std::string figure;
    std::string ours;
    std::string anchor;
    double target;
};

struct Note {
    std::string figure, ours, anchor, ratio, target;
};

std::vector<Comparison>& comparisons() {
    static std::vector<Comparison> rows;
    return rows;
}

std::vector<Note>& notes() {
    static std::vector<Note> rows;
    return rows;
}

// The console report, remembering the real time per iteration of every benchmark: the
// shortest of its repetitions, which other work on the machine disturbs least.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    RecordingReporter() : ConsoleReporter(OO_Tabular) {}  // no colours: the output is read from logs

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) ++errors_;
            if (run.error_occurred || run.iterations == 0 || run.run_type != Run::RT_Iteration) continue;
            const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
            const std::string name = run.run_name.str();
            const auto found = measured_.find(name);
            if (found == measured_.end() || seconds < found->second.seconds) {
                measured_[name] = Measured{seconds, static_cast<std::int64_t>(run.iterations)};
            }
        }
        // Repeated benchmarks show their statistics only; the table has their shortest run.
        std::vector<Run> shown;
        for (const Run& run : runs) {
            if (run.repetitions <= 1 || run.run_type == Run::RT_Aggregate) shown.push_back(run);
        }
        if (!shown.empty()) ConsoleReporter::ReportRuns(shown);
    }

    struct Measured {
        double seconds;  // real time per iteration
        std::int64_t iterations;
    };

    const Measured* find(const std::string& name) const {
        const auto found = measured_.find(name);
        return found == measured_.end() ? nullptr : &found->second;
    }

    int errors() const { return errors_; }

private:
    std::map<std::string, Measured> measured_;
    int errors_ = 0;
};

// Fewer iterations than this (a brief run, say) measure nothing worth a verdict.
constexpr std::int64_t kFewestIterationsJudged = 10;

std::string duration(double seconds) {
    char text[32];
    if (seconds < 1e-6) {
        std::snprintf(text, sizeof text, "%.1f ns", seconds * 1e9);
    } else if (seconds < 1e-3) {
        std::snprintf(text, sizeof text, "%.2f us", seconds * 1e6);
    } else {
        std::snprintf(text, sizeof text, "%.3f ms", seconds * 1e3);
    }
    return text;
}

void printTable(const RecordingReporter& reporter) {
    std::printf("\n| figure | ours | anchor | ratio | target |\n|---|---|---|---|---|\n");
    for (const Comparison& row : comparisons()) {
        const RecordingReporter::Measured* ours = reporter.find(row.ours);
        const RecordingReporter::Measured* anchor = reporter.find(row.anchor);
        if (ours == nullptr || anchor == nullptr) continue;  // filtered out
        const double ratio = ours->seconds / anchor->seconds;
        const bool judged = std::min(ours->iterations, anchor->iterations) >= kFewestIterationsJudged;
        char target[64];
        std::snprintf(target, sizeof target, "<= %.2fx (%s)", row.target,
                      !judged               ? "too few iterations to judge"
                      : ratio <= row.target ? "met"
                                            : "MISSED");
        std::printf("| %s | %s | %s | %.3fx | %s |\n", row.figure.c_str(), duration(ours->seconds).c_str(),
                    duration(anchor->seconds).c_str(), ratio, target);
    }
    for (const Note& row : notes()) {
        std::printf("| %s | %s | %s | %s | %s |\n", row.figure.c_str(), row.ours.c_str(), row.anchor.c_str(),
                    row.ratio.c_str(), row.target.c_str());
    }
    std::fflush(stdout);
}

}  // namespace

bool compare(const std::string& figure, const std::string& ours, const std::string& anchor, double target) {
    comparisons().push_back(Comparison{figure, ours, anchor, target});
    return true;
}

void note(const std::string& figure, const std::string& ours, const std::string& anchor, const std::string& ratio,
          const std::string& target) {
    notes().push_back(Note{figure, ours, anchor, ratio, target});
}

}  // namespace hostkit::bench

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    hostkit::bench::RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    hostkit::bench::printTable(reporter);
    // A benchmark that could not run (its setup failed, its anchor did not translate)
    // fails the program, so that a short run in CI notices.
    return reporter.errors() == 0 ? 0 : 1;
}
