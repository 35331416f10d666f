using System;
using System.Collections.Generic;
using System.IO;
using Xunit;

namespace HostKit.Tests
{
    // A child process looks for the native library in a folder of its own only: a call
    // made while the library there is absent or unusable throws the exception a developer
    // can act on, the next call throws it again (the type is not broken for good), and
    // once the library is there the calls work.
    public class LoadFailureTests
    {
        static readonly string ProcessBits = (IntPtr.Size * 8) + "-bit process";

        public static IEnumerable<object[]> Cases()
        {
            // No file at all.
            yield return new object[] { "absent", null!, typeof(DllNotFoundException).FullName!, "" };
            // The header of a library for the other bitness.
            yield return new object[] { "other bitness", IntPtr.Size == 8 ? LibraryHeaders.Elf32X86 : LibraryHeaders.Elf64X64,
                                        typeof(BadImageFormatException).FullName!,
                                        IntPtr.Size == 8 ? "is a 32-bit library for X86" : "is a 64-bit library for X64" };
            // A Windows DLL where a Linux library belongs.
            yield return new object[] { "Windows DLL", LibraryHeaders.PeX64, typeof(BadImageFormatException).FullName!,
                                        "is a Windows (PE) library" };
        }

        [Theory]
        [MemberData(nameof(Cases))]
        public void FailsAtTheCallThenWorksOnceTheLibraryIsThere(string what, byte[]? file, string exception, string reason)
        {
            using (var temporary = new TemporaryFolder("library " + what.Replace(' ', '-'))) {
                string folder = temporary.Path;
                string path = Path.Combine(folder, ChildScenarios.TestLibraryName);
                if (file != null) File.WriteAllBytes(path, file);
                var child = ChildProcess.Run(TestEnvironment.CatalogFolder,
                                             new Dictionary<string, string> { { "LD_LIBRARY_PATH", folder } },
                                             "library-arrives", folder, TestEnvironment.LibraryFile);
                Assert.True(child.ExitCode == 0, child.ToString());
                string[] lines = child.Lines;
                Assert.True(lines.Length == 6, child.ToString());
                // The same exception at both calls, before the library is there.
                foreach (int first in new[] { 0, 2 }) {
                    Assert.Equal(exception, lines[first]);
                    string message = lines[first + 1];
                    foreach (string part in new[] { "hostkit", ProcessBits, folder, reason }) Assert.Contains(part, message);
                }
                Assert.Equal("Open\u2026", lines[4]);
                Assert.Equal("\u20ac", lines[5]);
            }
        }
    }
}
