using System.Collections.Generic;
using System.IO;
using System.Text;
using System.Text.RegularExpressions;
using Xunit;

namespace HostKit.Tests
{
    // The error log is one per process and closes at exit: each test runs a child process
    // and reads the file it left.
    public class ErrorLogTests
    {
        // Under a temporary folder whose name is outside ASCII and outside code page 1252
        // (U+00E9, then U+65E5 U+672C), the log is written where LogPath says, and holds
        // the header (its first line translated, the system, a rule), the two reports (the
        // second in code page 0) and the end marker: a null text writes nothing, not even an
        // empty line. While the process runs, ReadLog reads what is there.
        [Fact]
        public void ReportsReachTheFileAtTheExactPath()
        {
            using (var folder = new TemporaryFolder("d\u00e9 \u65e5\u672c")) {
                string temporary = folder.Path;
                var child = ChildProcess.Run(TestEnvironment.CatalogFolder,
                                             new Dictionary<string, string> { { "TMPDIR", temporary } }, "log");
                Assert.True(child.ExitCode == 0, child.ToString());
                string expected = Path.Combine(temporary, "errors.txt");
                Assert.Equal(new[] { "no log after LogLine(null)", "read while held", expected }, child.Lines);
                Assert.True(File.Exists(expected), expected + " does not exist");
                // Latin-1 maps each byte to one character, so the bytes can be compared as text.
                string text = Encoding.GetEncoding(28591).GetString(File.ReadAllBytes(expected));
                Assert.Matches(new Regex("^Started:[0-9]{2}/[0-9]{2}/[0-9]{2} at [0-9]{2}:[0-9]{2}:[0-9]{2}\r\n[^\r\n]+\r\n-+\r\n" +
                                         "report from the managed host\r\ncaf\u00e9\r\n-eof-\r\n$"),
                               text);
            }
        }
    }
}
