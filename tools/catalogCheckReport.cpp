#include "catalogCheckReport.h"

namespace hostkit {

void writeCatalogCheck(std::ostream& out, const std::string& path, const CatalogCheck& check) {
    for (const CatalogProblem& problem : check.problems) {
        out << path << ": " << problem.where << ": " << problem.what << '\n';
    }
    out << path << ": ";
    if (check.header) {
        const CatalogHeader& header = *check.header;
        out << (header.bigEndian ? "big-endian" : "little-endian") << ", revision " << header.revision << ", "
            << header.stringCount << (header.stringCount == 1 ? " string" : " strings") << ", hash size "
            << header.hashSize;
    } else {
        out << "not a catalogue the library accepts";
    }
    const std::size_t count = check.problems.size();
    out << ": ";
    if (count == 0) {
        out << "no problems";
    } else {
        out << count << (count == 1 ? " problem" : " problems");
    }
    out << '\n';
}

}  // namespace hostkit
