using System;
using System.IO;

namespace HostKit.Tests
{
    // What the tests are given by whoever runs them (ctest: bindings/dotnet/CMakeLists.txt):
    // the folder holding the test catalogue en.mo and the native library under test, which
    // the process finds through the system's search path (LD_LIBRARY_PATH).
    internal static class TestEnvironment
    {
        static readonly object gate = new object();
        static bool entered;

        // The folder of en.mo, compiled from tests/toolCatalogs/en.po.
        internal static string CatalogFolder
        {
            get { return Required("HOSTKIT_TEST_CATALOG_DIR"); }
        }

        // The native library's file, to copy into a folder of a child process's own.
        internal static string LibraryFile
        {
            get { return Required("HOSTKIT_TEST_LIBRARY"); }
        }

        // Makes the catalogue's folder the current directory before the first call into the
        // library, which selects en.mo from there. Every test that calls the library in this
        // process calls this first.
        internal static void EnterCatalogFolder()
        {
            lock (gate) {
                if (entered) return;
                Environment.CurrentDirectory = CatalogFolder;
                entered = true;
            }
        }

        static string Required(string variable)
        {
            string? value = Environment.GetEnvironmentVariable(variable);
            if (string.IsNullOrEmpty(value)) {
                throw new InvalidOperationException(variable + " is not set: run these tests through ctest, which " +
                                                    "sets it (bindings/dotnet/CMakeLists.txt)");
            }
            return value!;
        }
    }
}
