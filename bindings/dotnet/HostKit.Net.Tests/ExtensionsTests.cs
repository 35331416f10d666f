using System;
using System.Collections.Generic;
using System.IO;
using System.Linq;
using System.Text;
using HostKit.Extensions;
using Microsoft.Extensions.DependencyInjection;
using Microsoft.Extensions.Hosting;
using Microsoft.Extensions.Localization;
using Xunit;

namespace HostKit.Tests
{
    // The adapters of HostKit.Extensions, registered the usual way with the generic host,
    // over en.mo compiled from tests/toolCatalogs/en.po.
    public class ExtensionsTests
    {
        public ExtensionsTests()
        {
            TestEnvironment.EnterCatalogFolder();
        }

        static IHost BuildHost()
        {
            return new HostBuilder().ConfigureServices(services => services.AddHostKitLocalization()).Build();
        }

        // ResourceNotFound only for a miss: "OK" is translated as itself and is found.
        [Theory]
        [InlineData("Open", "Open\u2026", false)]
        [InlineData("OK", "OK", false)]
        [InlineData("m|Euro", "\u20ac", false)]
        [InlineData("Not in the catalogue", "Not in the catalogue", true)]
        [InlineData("", "", true)]
        public void TheLocalizerOfTheHostTellsMissesFromHits(string name, string value, bool notFound)
        {
            using (IHost host = BuildHost()) {
                var localizer = host.Services.GetRequiredService<IStringLocalizer<ExtensionsTests>>();
                for (int pass = 0; pass < 2; ++pass) {  // the second from the binding's cache
                    LocalizedString text = localizer[name];
                    Assert.Equal(name, text.Name);
                    Assert.Equal(value, text.Value);
                    Assert.Equal(notFound, text.ResourceNotFound);
                }
            }
        }

        [Fact]
        public void FormatsWithArgumentsAndListsTheCatalogue()
        {
            using (IHost host = BuildHost()) {
                var factory = host.Services.GetRequiredService<IStringLocalizerFactory>();
                IStringLocalizer localizer = factory.Create(typeof(ExtensionsTests));
                Assert.Same(localizer, factory.Create("Any.Base", "AnyLocation"));
                LocalizedString missing = localizer["{0} files skipped", 7];
                Assert.Equal("7 files skipped", missing.Value);  // the key itself is the format
                Assert.True(missing.ResourceNotFound);
                LocalizedString found = localizer["Open", 7];
                Assert.Equal("Open\u2026", found.Value);
                Assert.False(found.ResourceNotFound);
                Assert.Equal("one file", localizer["%d file"].Value);  // the singular of the plural entry
                var all = localizer.GetAllStrings(true).ToList();
                Assert.Equal(new[] { " Time:", "%d file", "Date:", "Euro", "OK", "Open", "Resume" }, all.Select(s => s.Name));
                Assert.All(all, s => Assert.False(s.ResourceNotFound));
                Assert.Equal("R\u00e9sum\u00e9", all.Single(s => s.Name == "Resume").Value);
            }
        }

        // The found flag of the binding itself, and the keys in the system code page.
        [Fact]
        public void TheBindingSaysWhetherTheCatalogueTranslates()
        {
            Assert.Equal("OK", Library.Translate("OK", out bool found));
            Assert.True(found);
            Assert.Equal("Gr\u00f6\u00dfe", Library.Translate("Gr\u00f6\u00dfe", out found));
            Assert.False(found);
            Assert.Equal("", Library.Translate(null, out found));
            Assert.False(found);
            Assert.Contains("Resume", Library.CatalogKeys());
        }

        // Each entry is one report with its level and category; below the host's default level
        // nothing is written; an exception follows on the lines after its message.
        [Fact]
        public void TheLoggerProviderWritesEntriesToTheErrorLog()
        {
            using (var folder = new TemporaryFolder("hosted log")) {
                var child = ChildProcess.Run(TestEnvironment.CatalogFolder,
                                             new Dictionary<string, string> { { "TMPDIR", folder.Path } }, "hosted-log");
                Assert.True(child.ExitCode == 0, child.ToString());
                string log = File.ReadAllText(Path.Combine(folder.Path, "errors.txt"), Encoding.GetEncoding(28591));
                string[] lines = log.Replace("\r\n", "\n").Split('\n');
                string[] reports = lines.Skip(3).ToArray();
                Assert.Equal("[Information] Sample.Category: started 3 jobs", reports[0]);
                Assert.Equal("[Error] Sample.Category: saving failed", reports[1]);
                Assert.StartsWith("System.InvalidOperationException: disk full", reports[2]);
                Assert.DoesNotContain(lines, line => line.Contains("not written"));
                Assert.Equal("-eof-", lines[lines.Length - 2]);
            }
        }
    }
}
