// The caches of translations as one shape, so that each benchmark is written once and
// compiled for each cache by itself (struct type arguments: no virtual call).
namespace HostKit.Benchmarks
{
    public interface ICacheShape<TSelf> where TSelf : struct, ICacheShape<TSelf>
    {
        // A cache with the binding's bounds: 16,384 pairs, 1,048,576 characters, no pair
        // over 1,024 characters.
        static abstract TSelf CreateWithBindingBounds();

        string? Find(string key);

        void Keep(string key, string translation);
    }

    // The binding's own: a ConcurrentDictionary read without a lock, stored under one.
    public readonly struct BindingCache : ICacheShape<BindingCache>
    {
        readonly TranslationCache cache;

        BindingCache(TranslationCache cache) => this.cache = cache;

        public static BindingCache CreateWithBindingBounds() => new(new TranslationCache(16384, 1 << 20, 1024));

        public string? Find(string key) => cache.Find(key);

        public void Keep(string key, string translation) => cache.Keep(key, translation);
    }

    // The lock-free slots, two a set of hashes, that the binding had before.
    public readonly struct SetAssociativeSlots : ICacheShape<SetAssociativeSlots>
    {
        readonly SetAssociativeCache cache;

        SetAssociativeSlots(SetAssociativeCache cache) => this.cache = cache;

        public static SetAssociativeSlots CreateWithBindingBounds() => new(new SetAssociativeCache(16384, 1 << 20, 1024));

        public string? Find(string key) => cache.Find(key);

        public void Keep(string key, string translation) => cache.Keep(key, translation);
    }

    // A Dictionary behind one lock.
    public readonly struct LockedDictionary : ICacheShape<LockedDictionary>
    {
        readonly LockedDictionaryCache cache;

        LockedDictionary(LockedDictionaryCache cache) => this.cache = cache;

        public static LockedDictionary CreateWithBindingBounds() => new(new LockedDictionaryCache(16384, 1 << 20, 1024));

        public string? Find(string key) => cache.Find(key);

        public void Keep(string key, string translation) => cache.Keep(key, translation);
    }
}
