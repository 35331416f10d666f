// A program built against the HostKit package: it names the assembly it was given and
// the bitness of its process, translates each key of its command line with the
// catalogue en.mo of its current directory, converts a text through code pages 1252 and
// 65001 both ways, writes a line to the error log and names the log. Everything goes to
// standard output as UTF-8 narrowed by the library itself, one item per line.
using System;
using System.IO;
using System.Text;
using HostKit;

static class App
{
    static readonly Stream output = Console.OpenStandardOutput();

    static void Write(string line)
    {
        byte[] bytes = Library.ToNarrow(line + "\n", 65001);
        output.Write(bytes, 0, bytes.Length);
    }

    static string Hex(byte[] bytes)
    {
        var hex = new StringBuilder();
        foreach (byte b in bytes) hex.Append(b.ToString("x2"));
        return hex.ToString();
    }

    static int Main(string[] keys)
    {
        var assembly = typeof(Library).Assembly.GetName();
        Write(assembly.Name + " " + assembly.Version);
        Write(Environment.Is64BitProcess ? "64-bit" : "32-bit");
        foreach (string key in keys) Write(Library.Translate(key));
        foreach (uint codePage in new uint[] { 1252, 65001 })
        {
            byte[] narrow = Library.ToNarrow("R\u00e9sum\u00e9", codePage);  // U+00E9 LATIN SMALL LETTER E WITH ACUTE
            Write(codePage + " " + Hex(narrow) + " " + Library.ToWide(narrow, codePage));
        }
        Library.LogLine("consumer: the package works");
        Write(Library.LogPath);
        output.Flush();
        return 0;
    }
}
