// The binding under Mono against what a .NET host would otherwise use: translations
// against ResourceManager.GetString on a .resources file written with ResourceWriter
// from the same pairs, conversions against Encoding.UTF8. Run from a directory whose
// en.mo is the catalogue given as the argument; prints the figures as a table of ours,
// anchor and ratio.
//
//     mono BindingBench.exe CATALOGUE.mo [--brief]
using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.IO;
using System.Resources;
using System.Text;

static class BindingBench
{
    // The keys of a catalogue the library looks up as they are: no gettext context, no
    // leading tag ("m|"), a non-empty first translation form.
    static List<string> CatalogueKeys(string path)
    {
        byte[] image = File.ReadAllBytes(path);
        var keys = new List<string>();
        Func<int, int> word = at => BitConverter.ToInt32(image, at);
        int count = word(8), originals = word(12), translations = word(16);
        Encoding latin = Encoding.GetEncoding(28591);
        for (int i = 0; i < count; ++i) {
            int keyLength = word(originals + 8 * i), keyOffset = word(originals + 8 * i + 4);
            int textLength = word(translations + 8 * i);
            string key = latin.GetString(image, keyOffset, keyLength);
            int nul = key.IndexOf('\0');
            if (nul >= 0) key = key.Substring(0, nul);
            if (key.Length == 0 || textLength == 0 || key.IndexOf('\u0004') >= 0 || HasTag(key)) continue;
            bool ascii = true;
            foreach (char c in key) ascii &= c < 0x80;
            if (ascii) keys.Add(key);
        }
        return keys;
    }

    static bool HasTag(string key)
    {
        if (!char.IsLetter(key[0]) || key[0] >= 0x80) return false;
        for (int i = 1; i < 4 && i < key.Length; ++i) {
            if (key[i] == '|') return true;
            if (!char.IsLetterOrDigit(key[i]) || key[i] >= 0x80) return false;
        }
        return false;
    }

    static void Shuffle(List<string> list, int seed)
    {
        var random = new Random(seed);
        for (int i = list.Count - 1; i > 0; --i) {
            int j = random.Next(i + 1);
            string kept = list[i];
            list[i] = list[j];
            list[j] = kept;
        }
    }

    // The shortest time per call of rounds rounds, each making calls calls.
    static double Shortest(int rounds, int calls, Action<int> body)
    {
        double best = double.MaxValue;
        for (int round = 0; round < rounds; ++round) {
            var watch = Stopwatch.StartNew();
            for (int i = 0; i < calls; ++i) body(i);
            watch.Stop();
            best = Math.Min(best, watch.Elapsed.TotalSeconds / calls);
        }
        return best;
    }

    static string Duration(double seconds)
    {
        return seconds < 1e-6 ? (seconds * 1e9).ToString("F1") + " ns" : (seconds * 1e6).ToString("F2") + " us";
    }

    struct Row
    {
        public string Figure;
        public Action<int> Ours, Anchor;
        public double Target;
    }

    static int sink;

    static int Main(string[] args)
    {
        bool brief = args.Length > 1 && args[1] == "--brief";
        List<string> candidates = CatalogueKeys(args[0]);
        var hits = new List<string>();
        var pairs = new Dictionary<string, string>();
        foreach (string key in candidates) {
            string translation = HostKit.Library.Translate(key);
            if (translation == key || pairs.ContainsKey(key)) continue;
            hits.Add(key);
            pairs.Add(key, translation);
        }
        if (hits.Count < 100) {
            Console.Error.WriteLine("too few keys translate in " + args[0]);
            return 1;
        }
        Shuffle(hits, 2024);
        var misses = new List<string>();
        foreach (string key in hits) misses.Add(key + " [not translated]");

        string directory = Path.Combine(Path.GetTempPath(), "hostkit-binding-bench-" + Process.GetCurrentProcess().Id);
        Directory.CreateDirectory(directory);
        try {
            using (var writer = new ResourceWriter(Path.Combine(directory, "pairs.resources"))) {
                foreach (KeyValuePair<string, string> pair in pairs) writer.AddResource(pair.Key, pair.Value);
            }
            ResourceManager resources = ResourceManager.CreateFileBasedResourceManager("pairs", directory, null);
            foreach (string key in hits) {
                if (resources.GetString(key) != pairs[key] || HostKit.Library.Translate(key) != pairs[key]) {
                    Console.Error.WriteLine("the two sides disagree on " + key);
                    return 1;
                }
            }

            const string text = "Gr\u00f6\u00dfe: 1234 Bytes \u2013 Datei \u00fcbersprungen, \u00e9t\u00e9 \u20ac";
            string fortyChars = text.Substring(0, 40);
            byte[] fortyBytes = Encoding.UTF8.GetBytes(fortyChars);
            if (Convert.ToBase64String(HostKit.Library.ToNarrow(fortyChars, 65001)) != Convert.ToBase64String(fortyBytes) ||
                HostKit.Library.ToWide(fortyBytes, 65001) != fortyChars) {
                Console.Error.WriteLine("the binding and Encoding.UTF8 disagree");
                return 1;
            }
            int n = hits.Count;
            var rows = new[] {
                new Row { Figure = "HostKit.Library.Translate, hit, vs ResourceManager.GetString",
                          Ours = i => sink += HostKit.Library.Translate(hits[i % n]).Length,
                          Anchor = i => sink += resources.GetString(hits[i % n]).Length, Target = 2.0 },
                new Row { Figure = "HostKit.Library.Translate, miss, vs ResourceManager.GetString(key) ?? key",
                          Ours = i => sink += HostKit.Library.Translate(misses[i % n]).Length,
                          Anchor = i => sink += (resources.GetString(misses[i % n]) ?? misses[i % n]).Length,
                          Target = 1.0 },
                new Row { Figure = "HostKit.Library.ToNarrow 65001, 40 chars, vs Encoding.UTF8.GetBytes",
                          Ours = i => sink += HostKit.Library.ToNarrow(fortyChars, 65001).Length,
                          Anchor = i => sink += Encoding.UTF8.GetBytes(fortyChars).Length, Target = 1.5 },
                new Row { Figure = "HostKit.Library.ToWide 65001, 40 chars, vs Encoding.UTF8.GetString",
                          Ours = i => sink += HostKit.Library.ToWide(fortyBytes, 65001).Length,
                          Anchor = i => sink += Encoding.UTF8.GetString(fortyBytes).Length, Target = 1.5 },
            };
            int calls = brief ? 10 : 200000;
            int rounds = brief ? 1 : 15;
            Console.WriteLine("| figure | ours | anchor | ratio | target |\n|---|---|---|---|---|");
            foreach (Row row in rows) {
                // Interleaved, a round of each in turn, so that both see the same machine.
                double ours = double.MaxValue, anchor = double.MaxValue;
                for (int round = 0; round < rounds; ++round) {
                    ours = Math.Min(ours, Shortest(1, calls, row.Ours));
                    anchor = Math.Min(anchor, Shortest(1, calls, row.Anchor));
                }
                double ratio = ours / anchor;
                string verdict = brief ? "too few iterations to judge" : ratio <= row.Target ? "met" : "MISSED";
                Console.WriteLine("| {0} | {1} | {2} | {3:F3}x | <= {4:F2}x ({5}) |", row.Figure, Duration(ours),
                                  Duration(anchor), ratio, row.Target, verdict);
            }
        } finally {
            Directory.Delete(directory, true);
        }
        return sink == 42 ? 2 : 0;
    }
}
