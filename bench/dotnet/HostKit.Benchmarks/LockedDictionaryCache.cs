// The simplest bounded cache of translations, which the binding's own is measured
// against: the same bounds (at most so many pairs and so many characters of keys and
// translations held at once, no pair longer than a given length), and the same answer
// when full, starting over empty.
using System.Collections.Generic;

namespace HostKit.Benchmarks
{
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
