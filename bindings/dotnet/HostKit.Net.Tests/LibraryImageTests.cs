using System.Collections.Generic;
using System.IO;
using Xunit;

namespace HostKit.Tests
{
    public class LibraryImageTests
    {
        public static IEnumerable<object?[]> Headers()
        {
            yield return new object?[] { "ELF 32-bit x86", LibraryHeaders.Elf32X86, "Elf", "X86" };
            yield return new object?[] { "ELF 64-bit x64", LibraryHeaders.Elf64X64, "Elf", "X64" };
            yield return new object?[] { "ELF 64-bit Arm", LibraryHeaders.Elf64Arm64, "Elf", "Arm64" };
            yield return new object?[] { "ELF big-endian Arm", LibraryHeaders.Elf32ArmBigEndian, "Elf", "Arm" };
            yield return new object?[] { "PE x86", LibraryHeaders.PeX86, "PortableExecutable", "X86" };
            yield return new object?[] { "PE x64", LibraryHeaders.PeX64, "PortableExecutable", "X64" };
            yield return new object?[] { "PE Arm64", LibraryHeaders.PeArm64, "PortableExecutable", "Arm64" };
            // A PE file of a machine the reading does not know: its format, no machine.
            byte[] unknown = (byte[])LibraryHeaders.PeX64.Clone();
            unknown[0x84] = 0x34;
            yield return new object?[] { "PE of another machine", unknown, "PortableExecutable", null };
        }

        [Theory]
        [MemberData(nameof(Headers))]
        public void ReadsTheFormatAndMachine(string what, byte[] header, string format, string? machine)
        {
            LibraryImage? image = ReadWritten(what, header);
            Assert.NotNull(image);
            Assert.Equal(format, image!.Value.Format.ToString());
            Assert.Equal(machine, image.Value.Machine?.ToString());
        }

        public static IEnumerable<object[]> NotLibraries()
        {
            yield return new object[] { "empty", new byte[0] };
            yield return new object[] { "text", System.Text.Encoding.ASCII.GetBytes("INPUT(libhostkit.so.0)\n") };
            yield return new object[] { "a truncated ELF header", new byte[] { 0x7F, (byte)'E', (byte)'L', (byte)'F', 2 } };
            // e_lfanew beyond the end of the file, and pointing at something other than "PE\0\0".
            byte[] beyond = (byte[])LibraryHeaders.PeX64.Clone();
            beyond[0x3D] = 0x10;
            yield return new object[] { "a DOS header pointing past the file", beyond };
            byte[] notPe = (byte[])LibraryHeaders.PeX64.Clone();
            notPe[0x81] = (byte)'X';
            yield return new object[] { "a DOS program", notPe };
        }

        [Theory]
        [MemberData(nameof(NotLibraries))]
        public void AnswersNullForWhatIsNoLibrary(string what, byte[] content)
        {
            Assert.Null(ReadWritten(what, content));
        }

        [Fact]
        public void ReadsTheLibraryUnderTestAsOneForThisProcess()
        {
            LibraryImage? image = LibraryImage.Read(TestEnvironment.LibraryFile);
            Assert.NotNull(image);
            Assert.Equal(Platform.ProcessMachine, image!.Value.Machine);
        }

        [Fact]
        public void AnswersNullForAMissingFile()
        {
            using (var folder = new TemporaryFolder("missing")) {
                Assert.Null(LibraryImage.Read(Path.Combine(folder.Path, "libhostkit.so")));
            }
        }

        // content written to a file, read back as a library's header.
        static LibraryImage? ReadWritten(string what, byte[] content)
        {
            using (var folder = new TemporaryFolder(what.Replace(' ', '-'))) {
                string path = Path.Combine(folder.Path, "libhostkit.so");
                File.WriteAllBytes(path, content);
                return LibraryImage.Read(path);
            }
        }
    }
}
