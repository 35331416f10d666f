using System;
using Xunit;

namespace HostKit.Tests
{
    // The binding's assembly as it ships beside the native library.
    public class AssemblyTests
    {
        // Windows file systems ignore letter case: the assembly's file must differ from the
        // native library's (hostkit.dll) in more than that.
        [Fact]
        public void IsNamedApartFromTheNativeLibrary()
        {
            string name = typeof(Library).Assembly.GetName().Name!;
            Assert.Equal("HostKit.Net", name);
            Assert.False(string.Equals(name, NativeMethods.LibraryName, StringComparison.OrdinalIgnoreCase));
        }

        // The version is the one project() gives in the top-level CMakeLists.txt.
        [Fact]
        public void CarriesTheProjectsVersion()
        {
            string? expected = Environment.GetEnvironmentVariable("HOSTKIT_TEST_VERSION");
            Assert.False(string.IsNullOrEmpty(expected), "HOSTKIT_TEST_VERSION is not set: run these tests through ctest");
            Assert.Equal(new Version(expected + ".0"), typeof(Library).Assembly.GetName().Version);
        }
    }
}
