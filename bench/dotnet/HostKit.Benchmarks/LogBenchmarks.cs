// Library.LogLine against what a .NET program writes a diagnostic line with otherwise: a
// StreamWriter on a file of its own with AutoFlush, so that each line reaches the system
// at once, as each report of the library does. The same 40-character report on both sides.
using System.IO;
using System.Text;
using BenchmarkDotNet.Attributes;
using BenchmarkDotNet.Configs;

namespace HostKit.Benchmarks
{
    [GroupBenchmarksBy(BenchmarkLogicalGroupRule.ByCategory)]
    [CategoriesColumn]
    public class LogBenchmarks
    {
        // 40 characters: "report 0042: the file was skipped, again"
        const string Report = "report 0042: the file was skipped, again";
        string path = "";
        StreamWriter writer = null!;

        [GlobalSetup]
        public void OpenWriter()
        {
            path = Path.Combine(Path.GetTempPath(), "hostkit-bench-streamwriter.txt");
            writer = new StreamWriter(path, false, new UTF8Encoding(false)) { AutoFlush = true };
            Library.LogLine("the log benchmark starts");
        }

        [GlobalCleanup]
        public void CloseWriter()
        {
            writer.Dispose();
            File.Delete(path);
        }

        [Benchmark(Baseline = true), BenchmarkCategory(Figures.LogLine)]
        public void StreamWriterLine() => writer.WriteLine(Report);

        [Benchmark, BenchmarkCategory(Figures.LogLine)]
        public void LogLine() => Library.LogLine(Report);
    }
}
