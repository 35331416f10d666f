// Library.Translate against ResourceManager.GetString on a .resources file of the same
// pairs: every key the binding translates (hits) and as many it has no translation for
// (misses), in shuffled order, one after another.
using System.Resources;
using BenchmarkDotNet.Attributes;
using BenchmarkDotNet.Configs;

namespace HostKit.Benchmarks
{
    [GroupBenchmarksBy(BenchmarkLogicalGroupRule.ByCategory)]
    [CategoriesColumn]
    public class TranslateBenchmarks
    {
        string[] hits = [];
        string[] misses = [];
        ResourceManager resources = null!;
        int anchorCursor;
        int oursCursor;

        [GlobalSetup]
        public void Setup()
        {
            hits = Program.Input.Hits.ToArray();
            misses = Program.Input.Misses.ToArray();
            resources = Program.Resources;
            anchorCursor = oursCursor = 0;
        }

        static string Next(string[] keys, ref int cursor)
        {
            string key = keys[cursor];
            cursor = cursor + 1 == keys.Length ? 0 : cursor + 1;
            return key;
        }

        [Benchmark(Baseline = true), BenchmarkCategory(Figures.TranslateHit)]
        public string? HitResourceManager() => resources.GetString(Next(hits, ref anchorCursor));

        [Benchmark, BenchmarkCategory(Figures.TranslateHit)]
        public string HitTranslate() => Library.Translate(Next(hits, ref oursCursor));

        [Benchmark(Baseline = true), BenchmarkCategory(Figures.TranslateMiss)]
        public string MissResourceManager()
        {
            string key = Next(misses, ref anchorCursor);
            return resources.GetString(key) ?? key;
        }

        [Benchmark, BenchmarkCategory(Figures.TranslateMiss)]
        public string MissTranslate() => Library.Translate(Next(misses, ref oursCursor));
    }
}
