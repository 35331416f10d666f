using System.Threading;
using Xunit;

namespace HostKit.Tests
{
    // The binding's cache of translations, with small bounds.
    public class TranslationCacheTests
    {
        // Far more keys than its slots and its budget of characters: every answer it gives
        // is the one kept for that key, what it counts never exceeds the budget, a pair just
        // kept is found, a pair too long is not.
        [Fact]
        public void KeepsWithinItsBoundsAndAnswersOnlyWhatWasKept()
        {
            var cache = new TranslationCache(8, 300, 40);
            int wrong = 0, lost = 0, overBudget = 0;
            for (int round = 0; round < 2; ++round) {
                for (int i = 0; i < 5000; ++i) {
                    string key = "key " + i, expected = "translation " + (7 * i);
                    string? found = cache.Find(key);
                    if (found == null) {
                        cache.Keep(key, expected);
                        if (cache.Find(key) != expected) ++lost;
                    } else if (found != expected) {
                        ++wrong;
                    }
                    if (cache.HeldCharacters > 300 || cache.CountedCharacters != cache.HeldCharacters) ++overBudget;
                }
            }
            Assert.Equal(0, wrong);
            Assert.Equal(0, lost);
            Assert.Equal(0, overBudget);
            cache.Keep("a key", new string('x', 40));
            Assert.Null(cache.Find("a key"));
        }

        // Threads that read and keep overlapping keys, replacing each other's pairs and
        // starting the cache over, only ever find the right translation; once they are done
        // the count is exactly what the slots hold, within the budget.
        [Fact]
        public void AnswersRightOnThreads()
        {
            var cache = new TranslationCache(16, 400, 64);
            int wrong = 0;
            var threads = new Thread[8];
            for (int t = 0; t < threads.Length; ++t) {
                int index = t;
                threads[t] = new Thread(() => {
                    for (int i = 0; i < 50000; ++i) {
                        int k = (i * 31 + index * 7) % 300;
                        string key = "key " + k;
                        string? found = cache.Find(key);
                        if (found == null) cache.Keep(key, "translation " + k);
                        else if (found != "translation " + k) Interlocked.Increment(ref wrong);
                    }
                });
            }
            foreach (Thread thread in threads) thread.Start();
            foreach (Thread thread in threads) thread.Join();
            Assert.Equal(0, wrong);
            Assert.Equal(cache.HeldCharacters, cache.CountedCharacters);
            Assert.InRange(cache.HeldCharacters, 0, 400);
        }
    }
}
