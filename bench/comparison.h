// Every benchmark figure is a ratio against an anchor measured in the same run. A
// benchmark file registers its rows here; the shared main prints the table of ours,
// the anchor and the ratio after Google Benchmark's own report.
#pragma once

#include <string>

namespace hostkit::bench {

// A row comparing the real time per iteration of the benchmark named ours with that of
// the benchmark named anchor (the shortest of their repetitions). target is the ratio
// ours / anchor at or under which the figure is met. Answers true, for static
// registration.
bool compare(const std::string& figure, const std::string& ours, const std::string& anchor, double target);

// A row that is not a time ratio (a memory figure, say), given as finished texts.
void note(const std::string& figure, const std::string& ours, const std::string& anchor, const std::string& ratio,
          const std::string& target);

}  // namespace hostkit::bench
