using System.Linq;
using Xunit;

namespace HostKit.Tests
{
    // The cache of translations filled to its bounds: every pair within them is held,
    // whatever the hashes of the keys, until the pair that would go beyond one starts the
    // cache over, holding just that pair.
    public class TranslationCacheFillTests
    {
        // The key and the translation of pair i, each half of pairCharacters long.
        static string KeyOf(int i, int pairCharacters) => ("key " + i).PadRight(pairCharacters / 2, 'k');

        static string TranslationOf(int i, int pairCharacters) =>
            ("translation " + i).PadRight(pairCharacters - pairCharacters / 2, 't');

        [Theory]
        [InlineData(16384, 1 << 20, 1024, 16384, 40)]  // the binding's bounds, full by its pairs
        [InlineData(16384, 1 << 20, 1024, 1024, 1024)]  // full by its characters, with the longest pairs
        [InlineData(8, 300, 40, 8, 30)]  // small bounds, full by its pairs
        [InlineData(8, 300, 40, 7, 40)]  // small bounds, full by its characters
        public void HoldsEveryPairUntilFull(int pairLimit, int characterBudget, int longestPair, int fitting,
                                            int pairCharacters)
        {
            var cache = new TranslationCache(pairLimit, characterBudget, longestPair);
            for (int i = 0; i < fitting; ++i) cache.Keep(KeyOf(i, pairCharacters), TranslationOf(i, pairCharacters));
            int held = Enumerable.Range(0, fitting)
                           .Count(i => cache.Find(KeyOf(i, pairCharacters)) == TranslationOf(i, pairCharacters));
            Assert.Equal(fitting, held);
            Assert.Equal(fitting * pairCharacters, cache.HeldCharacters);

            cache.Keep(KeyOf(fitting, pairCharacters), TranslationOf(fitting, pairCharacters));
            Assert.Equal(TranslationOf(fitting, pairCharacters), cache.Find(KeyOf(fitting, pairCharacters)));
            Assert.Equal(0, Enumerable.Range(0, fitting).Count(i => cache.Find(KeyOf(i, pairCharacters)) != null));
            Assert.Equal(pairCharacters, cache.HeldCharacters);
            Assert.Equal(pairCharacters, cache.CountedCharacters);
        }
    }
}
