// The binding under Mono against what a .NET host would otherwise use: translations
// against ResourceManager.GetString on a .resources file written with ResourceWriter
// from the same pairs, conversions against Encoding.UTF8 and Encoding.GetEncoding(1252).
// Run from a directory whose en.mo is the catalogue given as the argument; prints the
// figures as a table of ours, anchor and ratio, and writes them to FIGURES (figure,
// seconds per call of ours and of the anchor, tab-separated) for the table of both
// runtimes.
//
//     mono BindingBench.exe CATALOGUE.mo FIGURES [--brief]
using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.Globalization;
using System.IO;
using System.Resources;
using System.Text;
using HostKit;
using HostKit.Benchmarks;

static class BindingBench
{
    // The time per call of one round of calls calls.
    static double Timed(int calls, Action<int> body)
    {
        var watch = Stopwatch.StartNew();
        for (int i = 0; i < calls; ++i) body(i);
        watch.Stop();
        return watch.Elapsed.TotalSeconds / calls;
    }

    static string Duration(double seconds)
    {
        return seconds < 1e-6 ? (seconds * 1e9).ToString("F1") + " ns" : (seconds * 1e6).ToString("F2") + " us";
    }

    struct Row
    {
        public string Figure;
        public Action<int> Ours, Anchor;
    }

    static int sink;

    static int Main(string[] args)
    {
        bool brief = args.Length > 2 && args[2] == "--brief";
        var input = new BenchInput(args[0]);
        if (input.Hits.Count < 100) {
            Console.Error.WriteLine("too few keys translate in " + args[0]);
            return 1;
        }
        List<string> hits = input.Hits, misses = input.Misses;

        string directory = Path.Combine(Path.GetTempPath(), "hostkit-binding-bench-" + Process.GetCurrentProcess().Id);
        Directory.CreateDirectory(directory);
        try {
            ResourceManager resources = input.WriteResources(directory);
            foreach (string key in hits) {
                if (resources.GetString(key) != input.Pairs[key] || Library.Translate(key) != input.Pairs[key]) {
                    Console.Error.WriteLine("the two sides disagree on " + key);
                    return 1;
                }
            }

            string text = BenchInput.Text;
            Encoding western = Encoding.GetEncoding(1252);
            byte[] utf8 = Encoding.UTF8.GetBytes(text), cp1252 = western.GetBytes(text);
            if (Convert.ToBase64String(Library.ToNarrow(text, 65001)) != Convert.ToBase64String(utf8) ||
                Library.ToWide(utf8, 65001) != text ||
                Convert.ToBase64String(Library.ToNarrow(text, 1252)) != Convert.ToBase64String(cp1252) ||
                Library.ToWide(cp1252, 1252) != text) {
                Console.Error.WriteLine("the binding and the encodings of the runtime disagree");
                return 1;
            }
            int n = hits.Count;
            var rows = new[] {
                new Row { Figure = Figures.TranslateHit,
                          Ours = i => sink += Library.Translate(hits[i % n]).Length,
                          Anchor = i => sink += resources.GetString(hits[i % n]).Length },
                new Row { Figure = Figures.TranslateMiss,
                          Ours = i => sink += Library.Translate(misses[i % n]).Length,
                          Anchor = i => sink += (resources.GetString(misses[i % n]) ?? misses[i % n]).Length },
                new Row { Figure = Figures.NarrowUtf8,
                          Ours = i => sink += Library.ToNarrow(text, 65001).Length,
                          Anchor = i => sink += Encoding.UTF8.GetBytes(text).Length },
                new Row { Figure = Figures.WideUtf8,
                          Ours = i => sink += Library.ToWide(utf8, 65001).Length,
                          Anchor = i => sink += Encoding.UTF8.GetString(utf8).Length },
                new Row { Figure = Figures.Narrow1252,
                          Ours = i => sink += Library.ToNarrow(text, 1252).Length,
                          Anchor = i => sink += western.GetBytes(text).Length },
                new Row { Figure = Figures.Wide1252,
                          Ours = i => sink += Library.ToWide(cp1252, 1252).Length,
                          Anchor = i => sink += western.GetString(cp1252).Length },
            };
            int calls = brief ? 10 : 200000;
            int rounds = brief ? 1 : 15;
            Console.WriteLine("| figure | ours | anchor | ratio |\n|---|---|---|---|");
            using (var figures = new StreamWriter(args[1])) {
                foreach (Row row in rows) {
                    // Interleaved, a round of each in turn, so that both see the same machine.
                    double ours = double.MaxValue, anchor = double.MaxValue;
                    for (int round = 0; round < rounds; ++round) {
                        ours = Math.Min(ours, Timed(calls, row.Ours));
                        anchor = Math.Min(anchor, Timed(calls, row.Anchor));
                    }
                    string title = Figures.Titles[Array.IndexOf(Figures.Names, row.Figure)];
                    Console.WriteLine("| {0} | {1} | {2} | {3:F3}x |", title, Duration(ours), Duration(anchor), ours / anchor);
                    figures.WriteLine(string.Format(CultureInfo.InvariantCulture, "{0}\t{1:R}\t{2:R}", row.Figure, ours, anchor));
                }
            }
        } finally {
            Directory.Delete(directory, true);
        }
        return sink == 42 ? 2 : 0;
    }
}
