// The .NET host test: drives the library through HostKit.Library as the desktop
// application does, from a directory that holds en.mo. It writes two reports; the
// script that runs it reads the log file after this process has exited.
using System;
using System.IO;
using System.Text;
using System.Threading;

static class LibraryTest
{
    static int failures;

    static void Expect(bool condition, string what)
    {
        if (condition) return;
        Console.Error.WriteLine("FAILED: " + what);
        ++failures;
    }

    static string Show(byte[] bytes)
    {
        return BitConverter.ToString(bytes);
    }

    static void ExpectText(string actual, string expected, string what)
    {
        Expect(actual == expected, what + ": \"" + actual + "\", expected \"" + expected + "\"");
    }

    static void ExpectBytes(byte[] actual, byte[] expected, string what)
    {
        Expect(Show(actual) == Show(expected), what + ": " + Show(actual) + ", expected " + Show(expected));
    }

    static void Translations()
    {
        string[,] cases = {
            {"Open", "Open\u2026"},          // U+2026 HORIZONTAL ELLIPSIS, 0x85 in 1252
            {"m|Open", "Open\u2026"},        // the context tag goes before the lookup
            {"Resume", "R\u00e9sum\u00e9"},  // U+00E9 LATIN SMALL LETTER E WITH ACUTE
            {"Euro", "\u20ac"},              // U+20AC EURO SIGN, 0x80 in 1252
            {"%d file", "one file"},         // the singular of a plural entry
            {"Missing key", "Missing key"},
            {"Gr\u00f6\u00dfe", "Gr\u00f6\u00dfe"},  // narrowed and widened again in the system code page
            {"", ""},
        };
        for (int i = 0; i < cases.GetLength(0); ++i) {
            ExpectText(HostKit.Library.Translate(cases[i, 0]), cases[i, 1], "Translate(\"" + cases[i, 0] + "\")");
        }
        ExpectText(HostKit.Library.Translate(null), "", "Translate(null)");
        string longKey = new string('k', 5000);
        ExpectText(HostKit.Library.Translate(longKey), longKey, "Translate of a 5000-character key");
    }

    // The translation the test catalogue gives each key of Translations (the key itself
    // where it has none).
    static readonly string[,] translated = {
        {"Open", "Open\u2026"}, {"m|Open", "Open\u2026"}, {"Resume", "R\u00e9sum\u00e9"}, {"Euro", "\u20ac"},
        {"%d file", "one file"}, {"Missing key", "Missing key"},
    };

    // Runs body on several threads at once and waits for them.
    static void OnThreads(int count, Action<int> body)
    {
        var threads = new Thread[count];
        for (int t = 0; t < count; ++t) {
            int index = t;
            threads[t] = new Thread(() => body(index));
        }
        foreach (Thread thread in threads) thread.Start();
        foreach (Thread thread in threads) thread.Join();
    }

    // The cache of translations with small bounds, far more keys than its slots and its
    // budget of characters: every answer it gives is the one kept for that key, what it
    // counts never exceeds the budget, a pair just kept is found, a pair too long is not.
    static void CacheBounds()
    {
        var cache = new HostKit.TranslationCache(8, 300, 40);
        int wrong = 0, lost = 0, overBudget = 0;
        for (int round = 0; round < 2; ++round) {
            for (int i = 0; i < 5000; ++i) {
                string key = "key " + i, expected = "translation " + (7 * i);
                string found = cache.Find(key);
                if (found == null) {
                    cache.Keep(key, expected);
                    if (cache.Find(key) != expected) ++lost;
                } else if (found != expected) {
                    ++wrong;
                }
                if (cache.HeldCharacters > 300 || cache.CountedCharacters != cache.HeldCharacters) ++overBudget;
            }
        }
        Expect(wrong == 0, "the cache answered " + wrong + " keys with another key's translation");
        Expect(lost == 0, "the cache lost " + lost + " pairs as soon as it kept them");
        Expect(overBudget == 0, "the cache held more than its budget or miscounted it " + overBudget + " times");
        cache.Keep("a key", new string('x', 40));
        Expect(cache.Find("a key") == null, "the cache kept a pair longer than its longest");
    }

    // Threads that read and keep overlapping keys in a small cache, replacing each other's
    // pairs and starting it over, only ever find the right translation, and the cache never
    // holds more than its budget.
    static void CacheThreads()
    {
        var cache = new HostKit.TranslationCache(16, 400, 64);
        int wrong = 0;
        OnThreads(8, t => {
            for (int i = 0; i < 50000; ++i) {
                int k = (i * 31 + t * 7) % 300;
                string key = "key " + k, found = cache.Find(key);
                if (found == null) cache.Keep(key, "translation " + k);
                else if (found != "translation " + k) Interlocked.Increment(ref wrong);
            }
        });
        Expect(wrong == 0, "threads found " + wrong + " wrong translations in the cache");
        // Once they are done, the count is exactly what the slots hold, within the budget.
        Expect(cache.CountedCharacters == cache.HeldCharacters && cache.HeldCharacters <= 400,
               "the cache counts " + cache.CountedCharacters + " characters and holds " + cache.HeldCharacters);
    }

    // Translate from several threads over more distinct keys than the binding's cache holds
    // (slots and characters): the catalogue's translations and the keys without one come
    // back right every time, the first time and from the cache.
    static void TranslateBeyondTheCache()
    {
        int wrong = 0;
        OnThreads(4, t => {
            for (int i = 0; i < 30000; ++i) {
                int c = (i + t) % translated.GetLength(0);
                if (HostKit.Library.Translate(translated[c, 0]) != translated[c, 1]) Interlocked.Increment(ref wrong);
                string miss = "a key the catalogue does not have, number " + (i * 4 + t);
                if (HostKit.Library.Translate(miss) != miss) Interlocked.Increment(ref wrong);
                if (HostKit.Library.Translate(miss) != miss) Interlocked.Increment(ref wrong);
            }
        });
        Expect(wrong == 0, "Translate gave " + wrong + " wrong answers beyond the size of its cache");
    }

    static void Conversions()
    {
        ExpectText(HostKit.Library.ToWide(new byte[] {0x80, 0x41}, 1252), "\u20acA", "ToWide 1252");
        ExpectText(HostKit.Library.ToWide(new byte[] {0xC3, 0xA9, 0xE2, 0x82, 0xAC}, 65001), "\u00e9\u20ac",
                   "ToWide 65001");
        ExpectText(HostKit.Library.ToWide(new byte[] {0x41}, 12345), "", "ToWide of an unknown code page");
        ExpectText(HostKit.Library.ToWide(new byte[0], 1252), "", "ToWide of nothing");
        ExpectBytes(HostKit.Library.ToNarrow("\u20ac", 1252), new byte[] {0x80}, "ToNarrow 1252");
        ExpectBytes(HostKit.Library.ToNarrow("\u00e9\u20ac", 65001), new byte[] {0xC3, 0xA9, 0xE2, 0x82, 0xAC},
                    "ToNarrow 65001");
        ExpectBytes(HostKit.Library.ToNarrow("\u4e00", 1252), new byte[] {0x3F}, "ToNarrow of a character 1252 lacks");
        ExpectBytes(HostKit.Library.ToNarrow("", 1252), new byte[0], "ToNarrow of nothing");
        // Every byte of 1252 widens and narrows back unchanged.
        var all = new byte[224];
        for (int i = 0; i < all.Length; ++i) all[i] = (byte)(0x20 + i);
        ExpectBytes(HostKit.Library.ToNarrow(HostKit.Library.ToWide(all, 1252), 1252), all, "1252 round trip");
    }

    static void Log()
    {
        HostKit.Library.LogLine("report from the managed host");
        HostKit.Library.LogLine("caf\u00e9");  // reaches the file as 0xE9, code page 0
        string expected = Path.Combine(Environment.GetEnvironmentVariable("TMPDIR") ?? "/tmp", "errors.txt");
        ExpectText(HostKit.Library.LogPath, expected, "LogPath");
        Console.WriteLine(HostKit.Library.LogPath);
    }

    // Before the log exists, LogPath is where a first use would open it, by the TMPDIR
    // of the moment: a folder name outside ASCII comes back exactly as it is named.
    static void LogPathOutsideAscii()
    {
        string own = Environment.GetEnvironmentVariable("TMPDIR");
        string folder = Path.Combine(own ?? "/tmp", "d\u00e9");  // U+00E9 LATIN SMALL LETTER E WITH ACUTE
        Directory.CreateDirectory(folder);
        Environment.SetEnvironmentVariable("TMPDIR", folder);
        ExpectText(HostKit.Library.LogPath, Path.Combine(folder, "errors.txt"), "LogPath in a folder named d\u00e9");
        Environment.SetEnvironmentVariable("TMPDIR", own);
    }

    static int Main()
    {
        LogPathOutsideAscii();
        Translations();
        CacheBounds();
        CacheThreads();
        TranslateBeyondTheCache();
        Translations();  // now answered from the cache
        Conversions();
        Log();
        return failures == 0 ? 0 : 1;
    }
}
