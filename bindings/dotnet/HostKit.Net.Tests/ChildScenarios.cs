using System;
using System.IO;
using System.Text;
using System.Threading;

namespace HostKit.Tests
{
    // What a child process does, by the scenario named first on its command line. Each
    // prints one line per step, in UTF-8, for the test that started it to compare.
    internal static class ChildScenarios
    {
        internal static int Run(string[] args)
        {
            using (var output = new StreamWriter(Console.OpenStandardOutput(), new UTF8Encoding(false))) {
                switch (args.Length == 0 ? "" : args[0]) {
                    case "log":
                        Log(output);
                        return 0;
                    case "first-calls-at-once":
                        FirstCallsAtOnce(output);
                        return 0;
                    case "convert-then-enter":
                        ConvertThenEnter(output, args[1]);
                        return 0;
                    case "catalog-folder":
                        CatalogFolder(output, args[1]);
                        return 0;
                    case "application-folder":
                        output.WriteLine(Library.UseApplicationCatalogFolder());
                        output.WriteLine(Library.Translate("Open"));
                        return 0;
                    case "hosted-log":
                        HostedScenarios.Log(output);
                        return 0;
                    case "library-arrives":
                        LibraryArrives(output, args[1], args[2]);
                        return 0;
                    default:
                        Console.Error.WriteLine("no such scenario: " + string.Join(" ", args));
                        return 2;
                }
            }
        }

        // Reports to the error log, in the folder TMPDIR names, with a null text first (no
        // log yet after it) and between the two reports.
        static void Log(TextWriter output)
        {
            string log = Path.Combine(Environment.GetEnvironmentVariable("TMPDIR") ?? "/tmp", "errors.txt");
            Library.LogLine(null);
            output.WriteLine(File.Exists(log) ? "a log after LogLine(null)" : "no log after LogLine(null)");
            Library.LogLine("report from the managed host");
            Library.LogLine(null);
            Library.LogLine("caf\u00e9");  // U+00E9 LATIN SMALL LETTER E WITH ACUTE, 0xE9 in code page 0
            // Read back while the library holds the file, widened in code page 0 again.
            string held = Library.ReadLog();
            output.WriteLine(held.EndsWith("\r\ncaf\u00e9\r\n") ? "read while held" : "read: " + held);
            output.WriteLine(Library.LogPath);
        }

        // Threads that all make their first call at the same moment, each through another
        // member: every one loads the library or waits for it, and answers right.
        static void FirstCallsAtOnce(TextWriter output)
        {
            Func<string>[] calls = {
                () => Library.Translate("Open"),
                () => Library.ToWide(new byte[] { 0x80 }, 1252),
                () => Library.ToNarrow("\u20ac", 1252)[0].ToString("X2"),
                () => Library.Translate("m|Open"),
            };
            var answers = new string[16];
            var start = new Barrier(answers.Length);
            var threads = new Thread[answers.Length];
            for (int t = 0; t < threads.Length; ++t) {
                int index = t;
                threads[t] = new Thread(() => {
                    start.SignalAndWait();
                    try {
                        answers[index] = calls[index % calls.Length]();
                    } catch (Exception e) {
                        answers[index] = e.GetType().FullName + ": " + e.Message;
                    }
                });
            }
            foreach (Thread thread in threads) thread.Start();
            foreach (Thread thread in threads) thread.Join();
            foreach (string answer in answers) output.WriteLine(answer);
        }

        // Converts, and reads the log's path, in a directory without en.mo, then makes
        // folder (which has en.mo) the current directory and translates: none of the first
        // calls may have read the catalogue.
        static void ConvertThenEnter(TextWriter output, string folder)
        {
            output.WriteLine(Library.ToWide(new byte[] { 0x80 }, 1252));
            output.WriteLine(Library.ToNarrow("\u20ac", 1252)[0].ToString("X2"));
            Span<char> wide = stackalloc char[4];
            output.WriteLine(Library.TryToWide(new byte[] { 0x41 }, 1252, wide, out int written) ? wide.Slice(0, written).ToString() : "no fit");
            output.WriteLine(Library.LogPath.Length > 0 ? "a log path" : "no log path");
            Environment.CurrentDirectory = folder;
            output.WriteLine(Library.Translate("Open"));
        }

        // Names folder (which has en.mo) as the catalogue's folder from a directory without
        // one, translates, and names it again: the second naming is refused.
        static void CatalogFolder(TextWriter output, string folder)
        {
            output.WriteLine(Library.SetCatalogFolder("no such folder"));
            output.WriteLine(Library.SetCatalogFolder(folder));
            output.WriteLine(Library.Translate("Open"));
            output.WriteLine(Library.SetCatalogFolder(folder));
            output.WriteLine(Library.UseApplicationCatalogFolder());
            output.WriteLine(Library.Translate("Euro"));
        }

        // Calls the library while the file in folder (where the process looks for it) is
        // absent or unusable, then copies the library under test there and calls it again.
        static void LibraryArrives(TextWriter output, string folder, string library)
        {
            Failure(output, () => Library.Translate("Open"));
            Failure(output, () => Library.ToWide(new byte[] { 0x41 }, 1252));
            File.Copy(library, Path.Combine(folder, Path.GetFileName(TestLibraryName)), true);
            output.WriteLine(Library.Translate("Open"));
            output.WriteLine(Library.ToWide(new byte[] { 0x80 }, 1252));
        }

        // The file name the runtime looks for.
        internal static string TestLibraryName
        {
            get { return Environment.OSVersion.Platform == PlatformID.Win32NT ? "hostkit.dll" : "libhostkit.so"; }
        }

        // The exception call threw, as its type and its message on one line each.
        static void Failure(TextWriter output, Func<string> call)
        {
            try {
                output.WriteLine("no exception: " + call());
                output.WriteLine();
            } catch (Exception e) {
                output.WriteLine(e.GetType().FullName);
                output.WriteLine(e.Message.Replace('\n', ' ').Replace('\r', ' '));
            }
        }
    }
}
