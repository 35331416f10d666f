// The binding's cache of translations against other bounded ones, as Library.Translate
// uses it: a key is looked up, and kept with its translation when it is not held.
//   Hit       the keys the catalogue translates, all held, shuffled
//   Miss      65,536 keys, more than the cache holds: each is looked up and kept
//   Threads8  eight threads at once on the held keys, each from its own place
//   Threads8Churn  the same with one key in 16 new, so that the cache fills and starts over
// The eight-thread figures are the time of the whole run over every call of all threads.
using System;
using System.Threading;
using BenchmarkDotNet.Attributes;

namespace HostKit.Benchmarks
{
    public class CacheBenchmarks<TCache> where TCache : struct, ICacheShape<TCache>
    {
        const int Batch = 1024;
        const int ThreadCount = 8;
        const int CallsEachThread = 8192;

        TCache cache;
        string[] hits = [];
        string[] hitTranslations = [];
        string[] fresh = [];
        string[] freshTranslations = [];
        string[] churn = [];
        string[] churnTranslations = [];
        int cursor;
        readonly int[] threadCursors = new int[ThreadCount];
        Workers? workers;
        Action<int> onHits = null!;
        Action<int> onChurn = null!;

        [GlobalSetup]
        public void Setup()
        {
            hits = Program.Input.Hits.ToArray();
            hitTranslations = Array.ConvertAll(hits, key => Program.Input.Pairs[key]);
            fresh = new string[65536];
            freshTranslations = new string[fresh.Length];
            for (int i = 0; i < fresh.Length; ++i) {
                fresh[i] = hits[i % hits.Length] + " #" + (i / hits.Length);
                freshTranslations[i] = hitTranslations[i % hits.Length];
            }
            churn = new string[fresh.Length * 4];
            churnTranslations = new string[churn.Length];
            for (int i = 0; i < churn.Length; ++i) {
                bool isNew = i % 16 == 15;
                churn[i] = isNew ? fresh[i / 16] : hits[i % hits.Length];
                churnTranslations[i] = isNew ? freshTranslations[i / 16] : hitTranslations[i % hits.Length];
            }
            cache = TCache.CreateWithBindingBounds();
            Translate(cache, hits, hitTranslations, 0, hits.Length);
            cursor = 0;
            for (int t = 0; t < ThreadCount; ++t) threadCursors[t] = t * hits.Length / ThreadCount;
            onHits = t => threadCursors[t] = Translate(cache, hits, hitTranslations, threadCursors[t], CallsEachThread);
            onChurn = t => threadCursors[t] = Translate(cache, churn, churnTranslations,
                                                        (threadCursors[t] + t * 4099) % churn.Length, CallsEachThread);
            workers = new Workers(ThreadCount);
        }

        [GlobalCleanup]
        public void Cleanup() => workers?.Dispose();

        // count calls from keys[start] on, as Library.Translate makes them; where they ended.
        static int Translate(TCache cache, string[] keys, string[] translations, int start, int count)
        {
            int at = start;
            for (int i = 0; i < count; ++i) {
                if (cache.Find(keys[at]) == null) cache.Keep(keys[at], translations[at]);
                if (++at == keys.Length) at = 0;
            }
            return at;
        }

        [Benchmark(OperationsPerInvoke = Batch)]
        public void Hit() => cursor = Translate(cache, hits, hitTranslations, cursor % hits.Length, Batch);

        [Benchmark(OperationsPerInvoke = Batch)]
        public void Miss() => cursor = Translate(cache, fresh, freshTranslations, cursor % fresh.Length, Batch);

        [Benchmark(OperationsPerInvoke = ThreadCount * CallsEachThread)]
        public void Threads8() => workers!.Run(onHits);

        [Benchmark(OperationsPerInvoke = ThreadCount * CallsEachThread)]
        public void Threads8Churn() => workers!.Run(onChurn);
    }

    // Threads kept for the benchmarks' runs: each run hands every thread its index and
    // returns when all are done.
    sealed class Workers : IDisposable
    {
        readonly Thread[] threads;
        readonly Barrier start;
        readonly Barrier done;
        Action<int>? body;
        volatile bool stopping;

        public Workers(int count)
        {
            start = new Barrier(count + 1);
            done = new Barrier(count + 1);
            threads = new Thread[count];
            for (int t = 0; t < count; ++t) {
                int index = t;
                threads[t] = new Thread(() => Work(index)) { IsBackground = true };
                threads[t].Start();
            }
        }

        void Work(int index)
        {
            while (true) {
                start.SignalAndWait();
                if (stopping) return;
                body!(index);
                done.SignalAndWait();
            }
        }

        public void Run(Action<int> work)
        {
            body = work;
            start.SignalAndWait();
            done.SignalAndWait();
        }

        public void Dispose()
        {
            stopping = true;
            start.SignalAndWait();
            foreach (Thread thread in threads) thread.Join();
        }
    }
}
