#include "log/logHeader.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "localisation/translator.h"
#include "log/logStream.h"
#include "text/gstringUtil.h"

namespace hostkit {

namespace {

constexpr std::uint32_t kWin32s = 0;
constexpr std::uint32_t kWin32Windows = 1;  // the 9x family
constexpr std::uint32_t kWin32Nt = 2;

std::string number(std::uint32_t value) { return std::to_string(static_cast<unsigned long>(value)); }

std::string version(const platform::VersionRecord& record) {
    return number(record.majorVersion) + "." + number(record.minorVersion);
}

// 9x systems tell their editions apart by the second letter of the service-pack text.
char editionLetter(const platform::VersionRecord& record) {
    // The first character is tested so that an empty text gives NUL; with " B" the letter is 'B'.
    return record.servicePack[0] != '\0' ? record.servicePack[1] : '\0';
}

std::string windows9xName(const platform::VersionRecord& record) {
    if (record.majorVersion == 4) {
        switch (record.minorVersion) {
            case 0: {
                const char letter = editionLetter(record);
                return letter == 'C' || letter == 'B' ? "Windows 95 OSR2" : "Windows 95";
            }
            case 10: return editionLetter(record) == 'A' ? "Windows 98 SE" : "Windows 98";
            case 90: return "Windows ME";
            default: break;
        }
    }
    return "Windows 9x " + version(record);
}

std::string windowsNtName(const platform::VersionRecord& record) {
    if (record.majorVersion == 6) return "Windows Vista";
    if (record.majorVersion == 5) {
        switch (record.minorVersion) {
            case 0: return "Windows 2000";
            case 1: return "Windows XP";
            case 2: return "Windows Server 2003";
            default: return "Windows " + version(record);
        }
    }
    if (record.majorVersion <= 4) return "Windows NT " + version(record);
    return "Windows " + version(record);
}

// " <service pack> (Build <n>)", the service pack possibly empty.
std::string ntSuffix(const platform::VersionRecord& record) {
    // The search stops at the array's end, so a text that fills it without a NUL is taken whole.
    const char* end = std::find(std::begin(record.servicePack), std::end(record.servicePack), '\0');
    const std::string servicePack(record.servicePack, end);
    // Only the low 16 bits count as the build: 0x00010A28 prints 2600. An empty service pack
    // leaves two spaces before the bracket.
    return " " + servicePack + " (Build " + number(record.buildNumber & 0xFFFFu) + ")";
}

}  // namespace

std::string osDescription(const platform::VersionRecord& record) {
    switch (record.platformId) {
        case kWin32s: return "Win32s";
        case kWin32Windows: return windows9xName(record);
        case kWin32Nt: return windowsNtName(record) + ntSuffix(record);
        default: return "Platform " + number(record.platformId);
    }
}

std::string osLine() {
    platform::VersionRecord record;
    return platform::versionRecord(record) ? osDescription(record) : platform::systemDescription();
}

bool writeOsDescription(LogStream& log) {
    const std::string line = osLine();
    if (line.empty()) return false;
    log << line << endLine;
    return true;
}

// Put together first and written in one piece, so that another process sharing the file
// cannot put its reports between the header's lines.
std::string headerText(bool recreated) {
    char buffer[9];
    std::string header = toNarrow(translate("Date:"), kAnsiCodePage);
    platform::localDate(buffer);
    header += buffer;
    header += toNarrow(translate(" Time:"), kAnsiCodePage);
    platform::localTime(buffer);
    header += buffer;
    header += '\n';
    const std::string os = osLine();
    if (!os.empty()) header += os + '\n';
    header.append(75, '-');  // the separator line
    header += '\n';
    if (recreated) header += "Warning: the LogStream has been destroyed once\n";
    return header;
}

}  // namespace hostkit
