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

    // The binding's own: two slots a set of hashes, lock-free.
    public readonly struct LockFreeSlots : ICacheShape<LockFreeSlots>
    {
        readonly TranslationCache cache;

        LockFreeSlots(TranslationCache cache) => this.cache = cache;

        public static LockFreeSlots CreateWithBindingBounds() => new(new TranslationCache(16384, 1 << 20, 1024));

        public string? Find(string key) => cache.Find(key);

        public void Keep(string key, string translation) => cache.Keep(key, translation);
    }

    public readonly struct ConcurrentDictionaryShape : ICacheShape<ConcurrentDictionaryShape>
    {
        readonly ConcurrentDictionaryCache cache;

        ConcurrentDictionaryShape(ConcurrentDictionaryCache cache) => this.cache = cache;

        public static ConcurrentDictionaryShape CreateWithBindingBounds() =>
            new(new ConcurrentDictionaryCache(16384, 1 << 20, 1024));

        public string? Find(string key) => cache.Find(key);

        public void Keep(string key, string translation) => cache.Keep(key, translation);
    }

    public readonly struct LockedDictionaryShape : ICacheShape<LockedDictionaryShape>
    {
        readonly LockedDictionaryCache cache;

        LockedDictionaryShape(LockedDictionaryCache cache) => this.cache = cache;

        public static LockedDictionaryShape CreateWithBindingBounds() => new(new LockedDictionaryCache(16384, 1 << 20, 1024));

        public string? Find(string key) => cache.Find(key);

        public void Keep(string key, string translation) => cache.Keep(key, translation);
    }
}
