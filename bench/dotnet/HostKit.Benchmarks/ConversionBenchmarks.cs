// Library.ToNarrow and Library.ToWide on a 40-character text against the encodings of
// the runtime: Encoding.UTF8 for 65001, the code-pages provider's encoding for 1252.
using System.Text;
using BenchmarkDotNet.Attributes;
using BenchmarkDotNet.Configs;

namespace HostKit.Benchmarks
{
    [GroupBenchmarksBy(BenchmarkLogicalGroupRule.ByCategory)]
    [CategoriesColumn]
    public class ConversionBenchmarks
    {
        readonly string text = BenchInput.Text;
        readonly Encoding western = Program.Western;
        readonly byte[] utf8 = Encoding.UTF8.GetBytes(BenchInput.Text);
        readonly byte[] cp1252 = Program.Western.GetBytes(BenchInput.Text);

        [Benchmark(Baseline = true), BenchmarkCategory(Figures.NarrowUtf8)]
        public byte[] NarrowUtf8Encoding() => Encoding.UTF8.GetBytes(text);

        [Benchmark, BenchmarkCategory(Figures.NarrowUtf8)]
        public byte[] NarrowUtf8() => Library.ToNarrow(text, 65001);

        [Benchmark(Baseline = true), BenchmarkCategory(Figures.WideUtf8)]
        public string WideUtf8Encoding() => Encoding.UTF8.GetString(utf8);

        [Benchmark, BenchmarkCategory(Figures.WideUtf8)]
        public string WideUtf8() => Library.ToWide(utf8, 65001);

        [Benchmark(Baseline = true), BenchmarkCategory(Figures.Narrow1252)]
        public byte[] Narrow1252Encoding() => western.GetBytes(text);

        [Benchmark, BenchmarkCategory(Figures.Narrow1252)]
        public byte[] Narrow1252() => Library.ToNarrow(text, 1252);

        [Benchmark(Baseline = true), BenchmarkCategory(Figures.Wide1252)]
        public string Wide1252Encoding() => western.GetString(cp1252);

        [Benchmark, BenchmarkCategory(Figures.Wide1252)]
        public string Wide1252() => Library.ToWide(cp1252, 1252);
    }
}
