/*
 * Formats finished check results, either as lines for people or as one JSON document. Both writers
 * only read the CatalogCheck values they are given and decide no exit status. The text writer
 * takes one file per call and never looks at readError, so the caller keeps unreadable files away
 * from it. The JSON writer needs the whole list at once, because its brackets, separators and
 * closing "clean" value span the files.
 */
#include "catalogCheckReport.h"

#include "jsonText.h"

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

void writeCatalogChecksJson(std::ostream& out, const std::vector<std::pair<std::string, CatalogCheck>>& checks) {
    // Starts true, so an empty list reports clean; one file with a readError or a problem makes it
    // false for the rest of the loop.
    bool clean = true;
    out << "{\n  \"files\": [";
    // Written before each element: a bare newline first, then ",\n", which leaves no comma after
    // the last element, as JSON requires.
    const char* fileSeparator = "\n";
    for (const auto& [path, check] : checks) {
        clean = clean && check.clean();
        out << fileSeparator << "    {\"file\": " << jsonString(path)
            << ", \"readError\": " << (check.readError.empty() ? std::string("null") : jsonString(check.readError));
        fileSeparator = ",\n";
        if (check.header) {
            const CatalogHeader& header = *check.header;
            out << ", \"byteOrder\": \"" << (header.bigEndian ? "big-endian" : "little-endian")
                << "\", \"revision\": " << header.revision << ", \"strings\": " << header.stringCount
                << ", \"hashSize\": " << header.hashSize;
        } else {
            // The keys stay present as null, so a file object has the same members whether or not
            // it has a header.
            out << ", \"byteOrder\": null, \"revision\": null, \"strings\": null, \"hashSize\": null";
        }
        out << ", \"problems\": [";
        const char* problemSeparator = "\n";
        for (const CatalogProblem& problem : check.problems) {
            out << problemSeparator << "      {\"kind\": " << jsonString(problem.kind)
                << ", \"offset\": " << problem.offset << ", \"where\": " << jsonString(problem.where)
                << ", \"message\": " << jsonString(problem.what) << "}";
            problemSeparator = ",\n";
        }
        // An empty list closes on its own line as "problems": []; otherwise the bracket goes on a
        // new line under the entries.
        out << (check.problems.empty() ? "]}" : "\n    ]}");
    }
    out << (checks.empty() ? "]" : "\n  ]") << ",\n  \"clean\": " << (clean ? "true" : "false") << "\n}\n";
}

}  // namespace hostkit
