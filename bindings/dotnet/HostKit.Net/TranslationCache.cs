using System;
using System.Collections.Concurrent;
using System.Threading;

namespace HostKit
{
    // Translations the binding has already fetched, kept for the next request of the same
    // key: the catalogue never changes once the entry object has selected it, so a key's
    // translation stays the same for the life of the process.
    //
    // Bounded: at most a given number of pairs and a budget of characters for the keys and
    // translations held at once; a pair longer than a given length is never kept. Every
    // pair within the bounds is held until the cache is full; when a new pair would take
    // it beyond either bound, the cache starts over with a new dictionary holding just that
    // pair, made as large as the full one (emptying that one and growing it again costs
    // twice as much a pair stored).
    //
    // Thread-safe: a lookup reads the dictionary without a lock (ConcurrentDictionary); pairs
    // are stored one at a time under a lock, which keeps the counts of pairs and characters
    // exact, so that what the cache holds never exceeds its bounds. Threads still reading
    // a dictionary that was replaced finish on it.
    internal sealed class TranslationCache
    {
        ConcurrentDictionary<string, string> pairs = new ConcurrentDictionary<string, string>();
        readonly object storing = new object();
        readonly int pairLimit;
        readonly int characterBudget;
        readonly int longestPair;
        int heldPairs;
        int heldCharacters;

        // pairLimit: the most pairs held at once; characterBudget: the most characters of
        // keys and translations held at once; longestPair: the longest pair (key plus
        // translation, in characters) that is kept at all.
        public TranslationCache(int pairLimit, int characterBudget, int longestPair)
        {
            this.pairLimit = pairLimit;
            this.characterBudget = characterBudget;
            this.longestPair = longestPair;
        }

        // For tests: the characters the cache counts, and those its pairs hold (the same
        // whenever no pair is being stored).
        internal int CountedCharacters => Volatile.Read(ref heldCharacters);

        internal int HeldCharacters
        {
            get
            {
                int held = 0;
                foreach (var pair in Volatile.Read(ref pairs)) held += pair.Key.Length + pair.Value.Length;
                return held;
            }
        }

        // The translation kept for key, or null.
        public string? Find(string key)
        {
            return Volatile.Read(ref pairs).TryGetValue(key, out string? translation) ? translation : null;
        }

        // Keeps translation as key's, where the bounds allow.
        public void Keep(string key, string translation)
        {
            int characters = key.Length + translation.Length;
            if (characters > longestPair) return;
            lock (storing) {
                // Another thread may have kept it since this one looked.
                if (pairs.ContainsKey(key)) return;
                if (heldPairs == pairLimit || heldCharacters + characters > characterBudget) {
                    Volatile.Write(ref pairs, new ConcurrentDictionary<string, string>(Environment.ProcessorCount, heldPairs));
                    heldPairs = 0;
                    Volatile.Write(ref heldCharacters, 0);
                }
                pairs[key] = translation;
                ++heldPairs;
                Volatile.Write(ref heldCharacters, heldCharacters + characters);
            }
        }
    }
}
