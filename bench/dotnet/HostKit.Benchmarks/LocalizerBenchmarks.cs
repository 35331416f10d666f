// The string localizer of HostKit.Extensions against the hosting model's own,
// ResourceManagerStringLocalizer over a .resources file of the same pairs: hits, real keys
// in shuffled order, each answered as a LocalizedString.
using System.Resources;
using BenchmarkDotNet.Attributes;
using BenchmarkDotNet.Configs;
using HostKit.Extensions;
using Microsoft.Extensions.Localization;
using Microsoft.Extensions.Logging.Abstractions;

namespace HostKit.Benchmarks
{
    [GroupBenchmarksBy(BenchmarkLogicalGroupRule.ByCategory)]
    [CategoriesColumn]
    public class LocalizerBenchmarks
    {
        string[] hits = [];
        IStringLocalizer resources = null!;
        readonly IStringLocalizer ours = new CatalogStringLocalizerFactory().Create(typeof(LocalizerBenchmarks));
        int anchorCursor;
        int oursCursor;

        [GlobalSetup]
        public void Setup()
        {
            hits = Program.Input.Hits.ToArray();
            ResourceManager manager = Program.Resources;
            resources = new ResourceManagerStringLocalizer(manager, typeof(LocalizerBenchmarks).Assembly, "pairs",
                                                           new ResourceNamesCache(), NullLogger.Instance);
            anchorCursor = oursCursor = 0;
        }

        static string Next(string[] keys, ref int cursor)
        {
            string key = keys[cursor];
            cursor = cursor + 1 == keys.Length ? 0 : cursor + 1;
            return key;
        }

        [Benchmark(Baseline = true), BenchmarkCategory(Figures.LocalizerHit)]
        public LocalizedString HitResourceManagerLocalizer() => resources[Next(hits, ref anchorCursor)];

        [Benchmark, BenchmarkCategory(Figures.LocalizerHit)]
        public LocalizedString HitCatalogLocalizer() => ours[Next(hits, ref oursCursor)];
    }
}
