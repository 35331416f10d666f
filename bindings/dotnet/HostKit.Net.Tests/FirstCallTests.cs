using System.Collections.Generic;
using System.Linq;
using Xunit;

namespace HostKit.Tests
{
    public class FirstCallTests
    {
        // In a fresh process, sixteen threads make their first calls at once, through
        // Translate, ToWide and ToNarrow: the library is loaded once for all of them, and
        // each answers as it would alone.
        [Fact]
        public void ThreadsCallingFirstAtOnceAllAnswerRight()
        {
            var child = ChildProcess.Run(TestEnvironment.CatalogFolder, new Dictionary<string, string>(),
                                         "first-calls-at-once");
            Assert.True(child.ExitCode == 0, child.ToString());
            string[] expected = { "Open\u2026", "\u20ac", "80", "Open\u2026" };
            Assert.Equal(Enumerable.Range(0, 16).Select(i => expected[i % expected.Length]), child.Lines);
        }
    }
}
