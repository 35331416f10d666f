using System;
using System.Collections.Generic;
using System.IO;
using Xunit;

namespace HostKit.Tests
{
    // Where the catalogue is read from, in fresh processes started in a folder without
    // en.mo: only a translation or a report fixes it, and the host may name its folder first.
    public class CatalogFolderTests
    {
        static readonly Dictionary<string, string> SameEnvironment = new Dictionary<string, string>();

        // A conversion, a Try conversion and the log's path come first; the current directory
        // set afterwards is still where the catalogue is read.
        [Fact]
        public void ConversionsAndTheLogPathLeaveTheCatalogueUnread()
        {
            using (var empty = new TemporaryFolder("no catalogue")) {
                var child = ChildProcess.Run(empty.Path, SameEnvironment, "convert-then-enter", TestEnvironment.CatalogFolder);
                Assert.True(child.ExitCode == 0, child.ToString());
                Assert.Equal(new[] { "\u20ac", "80", "A", "a log path", "Open\u2026" }, child.Lines);
            }
        }

        // The last folder named before the first translation counts; naming one afterwards is
        // refused and changes nothing.
        [Fact]
        public void AFolderNamedBeforeTheFirstTranslationIsWhereTheCatalogueIsRead()
        {
            using (var empty = new TemporaryFolder("no catalogue")) {
                var child = ChildProcess.Run(empty.Path, SameEnvironment, "catalog-folder", TestEnvironment.CatalogFolder);
                Assert.True(child.ExitCode == 0, child.ToString());
                Assert.Equal(new[] { "True", "True", "Open\u2026", "False", "False", "\u20ac" }, child.Lines);
            }
        }

        // The application's base directory, where its own files are, whatever the current one.
        [Fact]
        public void TheApplicationFolderIsFoundFromAnyCurrentDirectory()
        {
            string beside = Path.Combine(AppContext.BaseDirectory, "en.mo");
            File.Copy(Path.Combine(TestEnvironment.CatalogFolder, "en.mo"), beside, true);
            try {
                using (var empty = new TemporaryFolder("no catalogue")) {
                    var child = ChildProcess.Run(empty.Path, SameEnvironment, "application-folder");
                    Assert.True(child.ExitCode == 0, child.ToString());
                    Assert.Equal(new[] { "True", "Open\u2026" }, child.Lines);
                }
            } finally {
                File.Delete(beside);
            }
        }
    }
}
