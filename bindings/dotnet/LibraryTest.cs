// The .NET host test: drives the library through HostKit.Library as the desktop
// application does, from a directory that holds en.mo. It writes two reports; the
// script that runs it reads the log file after this process has exited.
using System;
using System.IO;
using System.Text;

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
        Conversions();
        Log();
        return failures == 0 ? 0 : 1;
    }
}
