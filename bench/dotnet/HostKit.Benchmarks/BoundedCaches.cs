// The simpler bounded caches of translations the binding's own is measured against:
// the same bounds (at most so many pairs and so many characters of keys and
// translations held at once, no pair longer than a given length), and the same answer
// when full, starting over empty.
using System.Collections.Concurrent;
using System.Collections.Generic;

namespace HostKit.Benchmarks
{
    // Reads lock-free in a ConcurrentDictionary; stores one at a time under a lock, which
    // keeps the count of pairs and characters.
    internal sealed class ConcurrentDictionaryCache
    {
        readonly object gate = new object();
        readonly ConcurrentDictionary<string, string> pairs = new ConcurrentDictionary<string, string>();
        readonly int pairLimit;
        readonly int characterBudget;
        readonly int longestPair;
        int count;
        int characters;

        public ConcurrentDictionaryCache(int pairLimit, int characterBudget, int longestPair)
        {
            this.pairLimit = pairLimit;
            this.characterBudget = characterBudget;
            this.longestPair = longestPair;
        }

        public string? Find(string key)
        {
            return pairs.TryGetValue(key, out string? translation) ? translation : null;
        }

        public void Keep(string key, string translation)
        {
            int size = key.Length + translation.Length;
            if (size > longestPair) return;
            lock (gate) {
                if (pairs.ContainsKey(key)) return;
                if (count == pairLimit || characters + size > characterBudget) {
                    pairs.Clear();
                    count = 0;
                    characters = 0;
                }
                pairs[key] = translation;
                ++count;
                characters += size;
            }
        }
    }

    // A Dictionary behind one lock, for reads and stores alike.
    internal sealed class LockedDictionaryCache
    {
        readonly Dictionary<string, string> pairs = new Dictionary<string, string>();
        readonly int pairLimit;
        readonly int characterBudget;
        readonly int longestPair;
        int characters;

        public LockedDictionaryCache(int pairLimit, int characterBudget, int longestPair)
        {
            this.pairLimit = pairLimit;
            this.characterBudget = characterBudget;
            this.longestPair = longestPair;
        }

        public string? Find(string key)
        {
            lock (pairs) return pairs.TryGetValue(key, out string? translation) ? translation : null;
        }

        public void Keep(string key, string translation)
        {
            int size = key.Length + translation.Length;
            if (size > longestPair) return;
            lock (pairs) {
                if (pairs.ContainsKey(key)) return;
                if (pairs.Count == pairLimit || characters + size > characterBudget) {
                    pairs.Clear();
                    characters = 0;
                }
                pairs.Add(key, translation);
                characters += size;
            }
        }
    }
}
