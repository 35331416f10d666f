// The binding's benchmarks on .NET. Run from a directory whose en.mo is the catalogue
// given as the argument; prints a table of ours, anchor and ratio (medians) for each
// figure, with the Mono run's figures beside them when FIGURES (written by the benchmark
// under Mono) is given, and one of the caches of translations. BenchmarkDotNet's log and
// its own tables (with the memory each call allocates) go to artifacts/ there.
//
//     dotnet HostKit.Benchmarks.dll CATALOGUE.mo [--mono FIGURES] [--brief] [--only CLASSES]
//
// --brief runs each benchmark once (BenchmarkDotNet's dry job): it proves they run and
// judges no figure. --only runs the benchmark classes named (comma-separated, e.g.
// ConversionBenchmarks,SpanBenchmarks), for a longer look at a few figures; the others
// are then n/a.
using System;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using System.Linq;
using System.Resources;
using System.Text;
using BenchmarkDotNet.Configs;
using BenchmarkDotNet.Diagnosers;
using BenchmarkDotNet.Jobs;
using BenchmarkDotNet.Loggers;
using BenchmarkDotNet.Reports;
using BenchmarkDotNet.Running;
using BenchmarkDotNet.Toolchains.InProcess.Emit;
using Perfolizer.Horology;

namespace HostKit.Benchmarks
{
    internal static class Program
    {
        // What the benchmarks take, made once before they run (in this process: the
        // benchmarks run in process, where the binding has loaded the catalogue).
        internal static BenchInput Input = null!;
        internal static ResourceManager Resources = null!;
        internal static Encoding Western = null!;
        internal static Encoding ShiftJis = null!;

        static int Main(string[] args)
        {
            if (args.Length == 0) {
                Console.Error.WriteLine("usage: HostKit.Benchmarks CATALOGUE.mo [--mono FIGURES] [--brief] [--only CLASSES]");
                return 2;
            }
            bool brief = args.Contains("--brief");
            int mono = Array.IndexOf(args, "--mono");
            string? monoFigures = mono >= 0 && mono + 1 < args.Length ? args[mono + 1] : null;
            int only = Array.IndexOf(args, "--only");
            string[]? classes = only >= 0 && only + 1 < args.Length ? args[only + 1].Split(',') : null;

            Encoding.RegisterProvider(CodePagesEncodingProvider.Instance);
            Western = Encoding.GetEncoding(1252);
            ShiftJis = Encoding.GetEncoding(932);
            Input = new BenchInput(args[0]);
            if (Input.Hits.Count < 100) {
                Console.Error.WriteLine("too few keys translate in " + args[0]);
                return 1;
            }
            string directory = Path.Combine(Path.GetTempPath(), "hostkit-dotnet-bench-" + Environment.ProcessId);
            Directory.CreateDirectory(directory);
            try {
                Resources = Input.WriteResources(directory);
                string? disagreement = Disagreement();
                if (disagreement != null) {
                    Console.Error.WriteLine(disagreement);
                    return 1;
                }
                // No logger on the console: it gets our tables only.
                string artifacts = Path.Combine(Environment.CurrentDirectory, "artifacts");
                IConfig defaults = DefaultConfig.Instance;
                // A measurement: a fixed number of iterations of 0.1 s after a warm-up, so that
                // the whole run takes minutes on a loaded machine, not the default job's tens of
                // seconds a benchmark.
                Job measured = Job.Default.WithWarmupCount(6).WithIterationCount(25)
                                   .WithIterationTime(TimeInterval.FromMilliseconds(100));
                Job job = (brief ? Job.Dry : measured).WithToolchain(InProcessEmitToolchain.Instance);
                IConfig config = ManualConfig.CreateEmpty()
                                     .AddColumnProvider(defaults.GetColumnProviders().ToArray())
                                     .AddExporter(defaults.GetExporters().ToArray())
                                     .AddAnalyser(defaults.GetAnalysers().ToArray())
                                     .AddValidator(defaults.GetValidators().ToArray())
                                     .AddLogger(NullLogger.Instance)
                                     .AddJob(job)
                                     .AddDiagnoser(MemoryDiagnoser.Default)
                                     .WithArtifactsPath(artifacts);
                Type[] all = [typeof(TranslateBenchmarks), typeof(LocalizerBenchmarks), typeof(ConversionBenchmarks), typeof(SpanBenchmarks),
                              typeof(LogBenchmarks),
                              typeof(CacheBenchmarks<BindingCache>),
                              typeof(CacheBenchmarks<SetAssociativeSlots>), typeof(CacheBenchmarks<LockedDictionary>)];
                Type[] chosen = classes == null ? all : all.Where(type => classes.Contains(type.Name)).ToArray();
                if (chosen.Length == 0) {
                    Console.Error.WriteLine("no benchmark class is named " + args[only + 1]);
                    return 2;
                }
                Summary[] summaries = BenchmarkRunner.Run(chosen, config);
                List<BenchmarkReport> reports = summaries.SelectMany(summary => summary.Reports).ToList();
                if (reports.Count == 0 || reports.Any(report => !report.Success)) {
                    Console.Error.WriteLine("a benchmark failed: see the log in " + artifacts);
                    return 1;
                }
                PrintFigures(reports, monoFigures == null ? null : ReadFigures(monoFigures), brief);
                Console.WriteLine();
                PrintAllocations(reports);
                Console.WriteLine();
                PrintCaches(reports, Input.Hits.Count);
            } finally {
                Directory.Delete(directory, true);
            }
            return 0;
        }

        // Where the binding and what it is measured against answer differently, what differs.
        static string? Disagreement()
        {
            foreach (string key in Input.Hits) {
                if (Resources.GetString(key) != Input.Pairs[key] || Library.Translate(key) != Input.Pairs[key])
                    return "the two sides disagree on " + key;
            }
            foreach (string key in Input.Misses) {
                if (Resources.GetString(key) != null || Library.Translate(key) != key)
                    return "a miss is translated: " + key;
            }
            string text = BenchInput.Text;
            if (text.Length != 40) return "the text is not of 40 characters";
            foreach ((int codePage, Encoding encoding, string sample) in new[] {
                         (65001, Encoding.UTF8, text), (1252, Western, text), (932, ShiftJis, BenchInput.JapaneseText) }) {
                byte[] bytes = encoding.GetBytes(sample);
                if (!Library.ToNarrow(sample, codePage).AsSpan().SequenceEqual(bytes) || Library.ToWide(bytes, codePage) != sample)
                    return "the binding and the runtime's encoding disagree in " + codePage;
            }
            return null;
        }

        // Nanoseconds a call of ours and of the anchor, by figure, from the Mono run's
        // figures (seconds).
        static Dictionary<string, (double Ours, double Anchor)> ReadFigures(string path)
        {
            var figures = new Dictionary<string, (double, double)>();
            foreach (string line in File.ReadAllLines(path)) {
                string[] fields = line.Split('\t');
                if (fields.Length == 3)
                    figures[fields[0]] = (double.Parse(fields[1], CultureInfo.InvariantCulture) * 1e9,
                                          double.Parse(fields[2], CultureInfo.InvariantCulture) * 1e9);
            }
            return figures;
        }

        static double? MedianOf(IEnumerable<BenchmarkReport> reports, Func<BenchmarkReport, bool> which)
        {
            return reports.FirstOrDefault(which)?.ResultStatistics?.Median;
        }

        static string Nanoseconds(double? value)
        {
            if (value == null) return "n/a";
            return value < 1000 ? value.Value.ToString("F1", CultureInfo.InvariantCulture) + " ns"
                                : (value.Value / 1000).ToString("F2", CultureInfo.InvariantCulture) + " us";
        }

        static string Ratio(double? ours, double? anchor)
        {
            return ours == null || anchor == null ? "n/a"
                                                  : (ours.Value / anchor.Value).ToString("F2", CultureInfo.InvariantCulture) + "x";
        }

        static void PrintFigures(List<BenchmarkReport> reports, Dictionary<string, (double Ours, double Anchor)>? mono,
                                 bool brief)
        {
            Console.WriteLine("| figure | .NET {0}: ours / anchor | ratio | Mono: ours / anchor | ratio | target |",
                              Environment.Version.Major);
            Console.WriteLine("|---|---|---|---|---|---|");
            for (int i = 0; i < Figures.Names.Length; ++i) {
                string name = Figures.Names[i];
                var inFigure = reports.Where(report => report.BenchmarkCase.Descriptor.Categories.Contains(name)).ToList();
                double? ours = MedianOf(inFigure, report => !report.BenchmarkCase.Descriptor.Baseline);
                double? anchor = MedianOf(inFigure, report => report.BenchmarkCase.Descriptor.Baseline);
                string monoTimes = "not run", monoRatio = "n/a";
                if (mono != null && mono.TryGetValue(name, out var onMono)) {
                    monoTimes = Nanoseconds(onMono.Ours) + " / " + Nanoseconds(onMono.Anchor);
                    monoRatio = Ratio(onMono.Ours, onMono.Anchor);
                }
                string verdict = brief || ours == null || anchor == null ? "too few iterations to judge"
                                 : ours / anchor <= Figures.Targets[i] ? "met" : "MISSED";
                Console.WriteLine("| {0} | {1} / {2} | {3} | {4} | {5} | <= {6:F1}x ({7}) |", Figures.Titles[i],
                                  Nanoseconds(ours), Nanoseconds(anchor), Ratio(ours, anchor), monoTimes, monoRatio,
                                  Figures.Targets[i], verdict);
            }
        }

        // What each call of the span forms allocates, as BenchmarkDotNet's memory diagnoser
        // counts it: the Try forms must allocate nothing.
        static void PrintAllocations(List<BenchmarkReport> reports)
        {
            Console.WriteLine("bytes allocated a call (memory diagnoser)");
            Console.WriteLine("| benchmark | bytes | target |");
            Console.WriteLine("|---|---|---|");
            foreach (BenchmarkReport report in reports.Where(report => report.BenchmarkCase.Descriptor.Type == typeof(SpanBenchmarks))) {
                long allocated = report.GcStats.GetBytesAllocatedPerOperation(report.BenchmarkCase) ?? -1;
                bool ours = !report.BenchmarkCase.Descriptor.Baseline;
                Console.WriteLine("| {0} | {1} | {2} |", report.BenchmarkCase.Descriptor.WorkloadMethod.Name,
                                  allocated < 0 ? "n/a" : allocated.ToString(CultureInfo.InvariantCulture),
                                  !ours ? "anchor" : allocated == 0 ? "0 (met)" : "0 (MISSED)");
            }
        }

        // How many of the benchmark's keys a cache with the binding's bounds holds once each
        // has been kept.
        static int HeldOfKeys<TCache>() where TCache : struct, ICacheShape<TCache>
        {
            TCache cache = TCache.CreateWithBindingBounds();
            foreach (string key in Input.Hits) cache.Keep(key, Input.Pairs[key]);
            return Input.Hits.Count(key => cache.Find(key) != null);
        }

        static void PrintCaches(List<BenchmarkReport> reports, int hits)
        {
            Type[] caches = [typeof(BindingCache), typeof(SetAssociativeSlots), typeof(LockedDictionary)];
            int[] held = [HeldOfKeys<BindingCache>(), HeldOfKeys<SetAssociativeSlots>(), HeldOfKeys<LockedDictionary>()];
            Console.WriteLine("caches of translations, " + hits + " keys (ns a call; ratio to the binding's)");
            Console.WriteLine("| case | " + string.Join(" | ", caches.Select(cache => cache.Name)) + " |");
            Console.WriteLine("|---|" + string.Concat(caches.Select(_ => "---|")));
            Console.WriteLine("| keys held once each is kept | " + string.Join(" | ", held) + " |");
            (string Method, string Label)[] cases = [
                ("Hit", "hit"), ("Miss", "miss: looked up, then kept"),
                ("Threads8", "8 threads, hits (the run's time over all their calls)"),
                ("Threads8Churn", "8 threads, one key in 16 new"),
            ];
            foreach ((string method, string label) in cases) {
                double?[] medians = caches.Select(cache => MedianOf(reports, report =>
                    report.BenchmarkCase.Descriptor.WorkloadMethod.Name == method &&
                    report.BenchmarkCase.Descriptor.Type.IsGenericType &&
                    report.BenchmarkCase.Descriptor.Type.GetGenericArguments()[0] == cache)).ToArray();
                Console.WriteLine("| " + label + " | " +
                                  string.Join(" | ", medians.Select(median => Nanoseconds(median) + " (" + Ratio(median, medians[0]) + ")")) +
                                  " |");
            }
        }
    }
}
