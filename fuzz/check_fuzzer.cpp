// The catalogue checker behind "hostkit check" on arbitrary images, in a buffer of
// exactly their size so that AddressSanitizer sees any read past it, and both of its
// reports written. Besides not crashing, hanging or reading outside the image, the
// checker must agree with the library it speaks for: it sees a header exactly when the
// library accepts the image, every problem but a misplaced table's points into the file, and an image it calls
// clean gives every original's translation through the library's lookup.
//
// The file name, whose language gives the code page the translations are widened
// with, is picked by the image's last byte, which leaves the image's layout alone.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "catalogCheck.h"
#include "catalogCheckReport.h"
#include "localisation/catalogView.h"
#include "localisation/messageCatalog.h"
#include "localisation/messageCatalogTesting.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

const char* const kFileNames[] = {"en.mo", "ja.mo", "zh_CN.mo", "ko.mo", "ru.mo", "xx.mo", "de.po"};

// A clean image: each original, up to its first NUL, is found and answers its own
// translation's bytes.
void everyOriginalFound(const unsigned char* data, std::size_t size, const hostkit::CatalogHeader& header,
                        const hostkit::MessageCatalog& catalog) {
    const hostkit::CatalogView view(reinterpret_cast<const char*>(data), size, header.bigEndian);
    for (std::uint32_t i = 0; i < header.stringCount; ++i) {
        const std::optional<std::string_view> original = view.descriptorAt(view.originalsOffset(), i);
        const std::optional<std::string_view> translation = view.descriptorAt(view.translationsOffset(), i);
        check(original && translation);
        const std::string_view key = original->substr(0, original->find('\0'));
        check(catalog.find(key) == *translation);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<unsigned char> image(data, data + size);
    const std::string fileName =
        size == 0 ? kFileNames[0] : kFileNames[data[size - 1] % (sizeof kFileNames / sizeof kFileNames[0])];
    const hostkit::CatalogCheck result = hostkit::checkCatalogImage(image.data(), image.size(), fileName);

    check(result.readError.empty());
    hostkit::MessageCatalog catalog;
    const bool accepted = hostkit::MessageCatalogTesting::loadFromMemory(catalog, data, size);
    check(result.header.has_value() == accepted);
    check(accepted || !result.problems.empty());
    for (const hostkit::CatalogProblem& problem : result.problems) {
        check(!problem.kind.empty() && !problem.what.empty() && !problem.where.empty());
        // A table is named by where the header places it, which may lie past the end.
        check(problem.offset <= size || problem.kind == "table");
    }
    if (result.clean()) everyOriginalFound(image.data(), image.size(), *result.header, catalog);

    std::ostringstream lines;
    hostkit::writeCatalogCheck(lines, fileName, result);
    std::ostringstream json;
    hostkit::writeCatalogChecksJson(json, {{fileName, result}});
    check(!lines.str().empty() && json.str().front() == '{');
    return 0;
}
