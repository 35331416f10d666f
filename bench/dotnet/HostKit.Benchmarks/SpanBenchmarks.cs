// The Try forms into a span the caller holds, against the runtime's encodings writing into
// a span too: the same 40-character text, nothing allocated on either side.
using System;
using System.Text;
using BenchmarkDotNet.Attributes;
using BenchmarkDotNet.Configs;

namespace HostKit.Benchmarks
{
    [GroupBenchmarksBy(BenchmarkLogicalGroupRule.ByCategory)]
    [CategoriesColumn]
    public class SpanBenchmarks
    {
        readonly string text = BenchInput.Text;
        readonly string japanese = BenchInput.JapaneseText;
        readonly Encoding western = Program.Western;
        readonly Encoding shiftJis = Program.ShiftJis;
        readonly byte[] utf8 = Encoding.UTF8.GetBytes(BenchInput.Text);
        readonly byte[] cp1252 = Program.Western.GetBytes(BenchInput.Text);
        readonly byte[] cp932 = Program.ShiftJis.GetBytes(BenchInput.JapaneseText);
        readonly char[] chars = new char[256];
        readonly byte[] bytes = new byte[256];

        [Benchmark(Baseline = true), BenchmarkCategory(Figures.TryNarrowUtf8)]
        public int TryNarrowUtf8Encoding() => Encoding.UTF8.GetBytes(text.AsSpan(), bytes);

        [Benchmark, BenchmarkCategory(Figures.TryNarrowUtf8)]
        public int TryNarrowUtf8() => Library.TryToNarrow(text.AsSpan(), 65001, bytes, out int written) ? written : -1;

        [Benchmark(Baseline = true), BenchmarkCategory(Figures.TryWideUtf8)]
        public int TryWideUtf8Encoding() => Encoding.UTF8.GetChars(utf8, chars);

        [Benchmark, BenchmarkCategory(Figures.TryWideUtf8)]
        public int TryWideUtf8() => Library.TryToWide(utf8, 65001, chars, out int written) ? written : -1;

        [Benchmark(Baseline = true), BenchmarkCategory(Figures.TryNarrow1252)]
        public int TryNarrow1252Encoding() => western.GetBytes(text.AsSpan(), bytes);

        [Benchmark, BenchmarkCategory(Figures.TryNarrow1252)]
        public int TryNarrow1252() => Library.TryToNarrow(text.AsSpan(), 1252, bytes, out int written) ? written : -1;

        [Benchmark(Baseline = true), BenchmarkCategory(Figures.TryWide1252)]
        public int TryWide1252Encoding() => western.GetChars(cp1252, chars);

        [Benchmark, BenchmarkCategory(Figures.TryWide1252)]
        public int TryWide1252() => Library.TryToWide(cp1252, 1252, chars, out int written) ? written : -1;

        [Benchmark(Baseline = true), BenchmarkCategory(Figures.TryNarrow932)]
        public int TryNarrow932Encoding() => shiftJis.GetBytes(japanese.AsSpan(), bytes);

        [Benchmark, BenchmarkCategory(Figures.TryNarrow932)]
        public int TryNarrow932() => Library.TryToNarrow(japanese.AsSpan(), 932, bytes, out int written) ? written : -1;

        [Benchmark(Baseline = true), BenchmarkCategory(Figures.TryWide932)]
        public int TryWide932Encoding() => shiftJis.GetChars(cp932, chars);

        [Benchmark, BenchmarkCategory(Figures.TryWide932)]
        public int TryWide932() => Library.TryToWide(cp932, 932, chars, out int written) ? written : -1;
    }
}
