using System.Threading;

namespace HostKit.Benchmarks
{
    // The binding's cache of translations before it was a bounded ConcurrentDictionary, kept
    // here to measure the one against the other. It loses pairs long before its bound: two
    // keys whose hashes share a set push out a third (of 5,770 real keys in 16,384 slots,
    // about 320 are never held).
    //
    // Bounded: a fixed number of slots, two for each set of hashes, and a budget of
    // characters for the keys and translations held at once; a pair longer than a given
    // length is never kept. A new pair takes an empty slot of its set, else replaces one of
    // the two. When a pair would take the characters beyond the budget, the cache starts
    // over with a new, empty table holding just that pair.
    //
    // Thread-safe without a lock: pairs are immutable, and slots and the table are read
    // and written as single references, so a reader sees a whole pair or none. A slot is
    // swapped atomically and the replaced pair's characters are given back, so the count
    // is what the slots hold plus the pairs being stored at that moment, and a pair is
    // stored only when its characters, counted first, stay within the budget: what a table
    // holds never exceeds it. Threads still reading a dropped table finish on it.
    internal sealed class SetAssociativeCache
    {
        sealed class Pair
        {
            public readonly string Key;
            public readonly string Translation;
            public readonly int Hash;

            public Pair(string key, string translation, int hash)
            {
                Key = key;
                Translation = translation;
                Hash = hash;
            }

            public int Characters { get { return Key.Length + Translation.Length; } }
        }

        // One generation of the cache: its slots and the characters counted into them.
        sealed class Table
        {
            public readonly Pair?[] Slots;
            public int Characters;

            public Table(int slots)
            {
                Slots = new Pair?[slots];
            }
        }

        readonly int setMask;
        readonly int slots;
        readonly int characterBudget;
        readonly int longestPair;
        Table table;

        // slots: a power of two, at least 2; characterBudget: the most characters of keys
        // and translations held at once; longestPair: the longest pair (key plus
        // translation, in characters) that is kept at all.
        public SetAssociativeCache(int slots, int characterBudget, int longestPair)
        {
            this.slots = slots;
            setMask = slots / 2 - 1;
            this.characterBudget = characterBudget;
            this.longestPair = longestPair;
            table = new Table(slots);
        }

        static int HashOf(string key)
        {
            int hash = key.GetHashCode();
            return hash ^ (hash >> 15);
        }

        // The translation kept for key, or null.
        public string? Find(string key)
        {
            int hash = HashOf(key);
            Pair?[] held = Volatile.Read(ref table).Slots;
            int first = (hash & setMask) * 2;
            Pair? pair = Volatile.Read(ref held[first]);
            if (pair != null && pair.Hash == hash && string.Equals(pair.Key, key)) return pair.Translation;
            pair = Volatile.Read(ref held[first + 1]);
            if (pair != null && pair.Hash == hash && string.Equals(pair.Key, key)) return pair.Translation;
            return null;
        }

        // Keeps translation as key's, where the bounds allow.
        public void Keep(string key, string translation)
        {
            if (key.Length + translation.Length > longestPair) return;
            var pair = new Pair(key, translation, HashOf(key));
            Table current = Volatile.Read(ref table);
            if (Interlocked.Add(ref current.Characters, pair.Characters) > characterBudget) {
                // Full: a fresh table takes this pair; the old one is dropped whole (threads
                // still reading it finish on it).
                Interlocked.Add(ref current.Characters, -pair.Characters);
                var fresh = new Table(slots);
                fresh.Characters = pair.Characters;
                fresh.Slots[(pair.Hash & setMask) * 2] = pair;
                Interlocked.CompareExchange(ref table, fresh, current);
                return;
            }
            int first = (pair.Hash & setMask) * 2;
            int slot = Volatile.Read(ref current.Slots[first]) == null ? first
                       : Volatile.Read(ref current.Slots[first + 1]) == null ? first + 1
                       : first + ((pair.Hash >> 24) & 1);
            Pair? replaced = Interlocked.Exchange(ref current.Slots[slot], pair);
            if (replaced != null) Interlocked.Add(ref current.Characters, -replaced.Characters);
        }
    }
}
