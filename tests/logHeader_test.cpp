/*
 * Checks the text osDescription makes from a version record, without asking the running system for
 * its version. Table rows become records through a helper and each result is compared whole, so
 * blanks and brackets count too. A separate test fills the service-pack field to its last byte,
 * which leaves no room for a terminator.
 */
#include "log/logHeader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace hostkit {
namespace {

// One row of the table, filled by position, so the order of the fields must match the rows.
struct VersionCase {
    std::uint32_t platformId;
    std::uint32_t major;
    std::uint32_t minor;
    std::uint32_t build;
    std::string servicePack;  // may hold a NUL to put a letter behind the text's end
    std::string expected;
};

platform::VersionRecord record(const VersionCase& c) {
    platform::VersionRecord made;
    made.platformId = c.platformId;
    made.majorVersion = c.major;
    made.minorVersion = c.minor;
    made.buildNumber = c.build;
    // Copies by length, not up to a NUL, and adds no terminator: "\0C" puts the C behind the
    // text's end, where it must not turn Windows 95 into OSR2. A row's text must fit the field, as
    // nothing here checks its size.
    std::memcpy(made.servicePack, c.servicePack.data(), c.servicePack.size());
    return made;
}

TEST(OsDescription, DescribesEveryRowOfTheVersionTable) {
    // An empty service pack keeps the blanks on both its sides, hence the two before "(Build".
    // Builds wrap at 65536: 65536 + 19045 gives 19045, and 65536 itself gives 0.
    const VersionCase cases[] = {
        {0, 3, 10, 0, "", "Win32s"},
        {0, 6, 1, 7601, "Service Pack 1", "Win32s"},
        // the 9x family: no build number, editions by the service-pack text's second letter
        {1, 4, 0, 0x04000395, "", "Windows 95"},
        {1, 4, 0, 0x04000395, " B", "Windows 95 OSR2"},
        {1, 4, 0, 0x04000395, " C", "Windows 95 OSR2"},
        {1, 4, 0, 0x04000395, " A", "Windows 95"},
        {1, 4, 0, 0x04000395, "B", "Windows 95"},
        {1, 4, 0, 0, std::string("\0C", 2), "Windows 95"},
        {1, 4, 10, 0x040A07CE, "", "Windows 98"},
        {1, 4, 10, 0x040A08AE, " A ", "Windows 98 SE"},
        {1, 4, 10, 0x040A08AE, "A", "Windows 98"},
        {1, 4, 10, 0x040A08AE, " B", "Windows 98"},
        {1, 4, 90, 0x045A0BB8, " ", "Windows ME"},
        {1, 4, 3, 0, " A", "Windows 9x 4.3"},
        {1, 3, 95, 0, "", "Windows 9x 3.95"},
        {1, 5, 0, 0, "", "Windows 9x 5.0"},
        // NT: the name, a blank, the service pack, the build's low 16 bits
        {2, 3, 51, 1057, "Service Pack 5", "Windows NT 3.51 Service Pack 5 (Build 1057)"},
        {2, 4, 0, 1381, "Service Pack 6", "Windows NT 4.0 Service Pack 6 (Build 1381)"},
        {2, 5, 0, 2195, "Service Pack 4", "Windows 2000 Service Pack 4 (Build 2195)"},
        {2, 5, 1, 2600, "Service Pack 3", "Windows XP Service Pack 3 (Build 2600)"},
        {2, 5, 2, 3790, "", "Windows Server 2003  (Build 3790)"},
        {2, 5, 3, 4000, "", "Windows 5.3  (Build 4000)"},
        {2, 6, 0, 6002, "Service Pack 2", "Windows Vista Service Pack 2 (Build 6002)"},
        {2, 6, 1, 7601, "Service Pack 1", "Windows Vista Service Pack 1 (Build 7601)"},
        {2, 6, 2, 9200, "", "Windows Vista  (Build 9200)"},
        {2, 6, 3, 9600, "", "Windows Vista  (Build 9600)"},
        {2, 7, 0, 1, "", "Windows 7.0  (Build 1)"},
        {2, 10, 0, 19045, "", "Windows 10.0  (Build 19045)"},
        {2, 10, 0, 65536 + 19045, "", "Windows 10.0  (Build 19045)"},
        {2, 10, 0, 0xFFFFFFFF, "", "Windows 10.0  (Build 65535)"},
        {2, 5, 1, 65536, "", "Windows XP  (Build 0)"},
        {3, 6, 1, 7601, "Service Pack 1", "Platform 3"},
        {4294967295u, 0, 0, 0, "", "Platform 4294967295"},
    };
    // Rows have no names, so a failure prints the numbers; rows that differ only in service pack
    // are told apart by the expected text.
    for (const VersionCase& c : cases) {
        EXPECT_EQ(osDescription(record(c)), c.expected)
            << "platform " << c.platformId << ", " << c.major << "." << c.minor << ", build " << c.build;
    }
}

TEST(OsDescription, AServicePackTextFillingTheWholeFieldIsCutAtItsEnd) {
    platform::VersionRecord full;
    full.platformId = 2;
    full.majorVersion = 5;
    full.minorVersion = 1;
    full.buildNumber = 2600;
    // With no NUL in the field, only its size can end the text; reading further would add bytes
    // beyond the expected run of S.
    std::memset(full.servicePack, 'S', sizeof full.servicePack);
    EXPECT_EQ(osDescription(full), "Windows XP " + std::string(sizeof full.servicePack, 'S') + " (Build 2600)");
}

}  // namespace
}  // namespace hostkit
