// The header a log file starts with each time a LogStream opens it.
#pragma once

#include <string>

#include "platform/platform.h"

namespace hostkit {

class LogStream;

// The header's text, line ends as "\n": "Date:" and the local date, " Time:" and the
// local time (both words translated); the operating-system line; the separator; and, in a
// log re-created after its destruction, the line "Warning: the LogStream has been
// destroyed once".
std::string headerText(bool recreated);

// Writes the operating-system line and its line end and answers true, or writes nothing
// and answers false when the system cannot be described. headerText does not call it:
// it puts the same line (osLine) into its one piece.
bool writeOsDescription(LogStream& log);

// The operating-system line: the Windows version record's description where there is a
// record, else the platform's own system description; empty when neither can be had.
std::string osLine();

// The description of a Windows version record: "Windows XP Service Pack 2 (Build 2600)".
std::string osDescription(const platform::VersionRecord& record);

}  // namespace hostkit
