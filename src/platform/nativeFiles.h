// Files named the way a command line names them, and what an open file is: the services
// the command-line tool needs to open any file by its exact name and to tell when an
// input and an output are one file, whatever names or streams reach it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace hostkit::platform {

// A name the tool was given (UTF-8 on Windows, where the command line is UTF-16; bytes
// elsewhere) as the platform names the file: exact on every platform.
NativePath nativePathOfName(const std::string& name);

// The other way: a native path as UTF-8 text to show (unchanged bytes on POSIX).
std::string nameOfNativePath(const NativePath& path);

// The path as the library's narrow file functions name it (the ANSI code page on
// Windows, the bytes themselves elsewhere); false when that code page cannot spell it.
bool narrowPathOf(const NativePath& path, std::string& narrow);

// Opens a file by its native path in binary mode ("rb" or "wb"): on Windows by its
// UTF-16 name. Null on failure. Reading opens whatever can be read (a FIFO too).
std::FILE* openNativeFile(const NativePath& path, bool forWriting);

// openRegularFileForReading by a native path.
std::FILE* openRegularNativeFileForReading(const NativePath& path);

// What a file on disk is, whatever its names: the device and inode on POSIX, the volume
// serial number and file index on Windows.
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t file = 0;

    bool operator==(const FileIdentity& other) const { return volume == other.volume && file == other.file; }
};

// The identity of an open file, or nothing when it is no regular file on disk (a
// terminal, a pipe, a device: those are never one file with another in the sense of
// overwriting it).
std::optional<FileIdentity> identityOfOpenFile(std::FILE* file);

// The identity of the regular file at path (links followed), or nothing when there is
// none.
std::optional<FileIdentity> identityOfPath(const NativePath& path);

}  // namespace hostkit::platform
