using System;
using System.IO;

namespace HostKit.Tests
{
    // A new empty folder of the given name for one test, under a folder of its own in the
    // system's temporary folder; both are removed when the test is done with it.
    internal sealed class TemporaryFolder : IDisposable
    {
        readonly string root;

        internal TemporaryFolder(string name)
        {
            root = System.IO.Path.Combine(System.IO.Path.GetTempPath(), "hostkit-tests-" + Guid.NewGuid().ToString("N"));
            Path = System.IO.Path.Combine(root, name);
            Directory.CreateDirectory(Path);
        }

        internal string Path { get; }

        public void Dispose()
        {
            Directory.Delete(root, true);
        }
    }
}
