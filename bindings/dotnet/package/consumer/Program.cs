// A program built against the HostKit package: it names the assembly it was given and
// the bitness of its process, translates each key of its command line with the
// catalogue en.mo of its current directory, converts a text through code pages 1252 and
// 65001 both ways, writes a line to the error log, reads it back while the library holds
// it and names the log. Everything goes to
// standard output as UTF-8 narrowed by the library itself, one item per line.
//
// "--repair-from FOLDER" first: the native library beside the program is expected to be
// missing or unloadable. The first call must fail with an exception that says so; the
// program prints it, puts FOLDER's hostkit.dll beside itself, and goes on: every later
// call must find the library.
using System;
using System.IO;
using System.Linq;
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

    static int Main(string[] args)
    {
        string[] keys = args;
        if (args.Length >= 2 && args[0] == "--repair-from")
        {
            keys = args.Skip(2).ToArray();
            try
            {
                Library.ToNarrow("the first call", 65001);
                Console.Error.WriteLine("the first call found a library that should not load");
                return 1;
            }
            catch (Exception failure) when (failure is DllNotFoundException || failure is BadImageFormatException)
            {
                byte[] said = Encoding.UTF8.GetBytes("first call: " + failure.GetType().Name + ": " + failure.Message + "\n");
                output.Write(said, 0, said.Length);
            }
            File.Copy(Path.Combine(args[1], "hostkit.dll"), Path.Combine(AppContext.BaseDirectory, "hostkit.dll"), true);
        }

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
        // While the library holds the log open, as an error-report dialog would read it.
        Write(Library.ReadLog().Contains("consumer: the package works\r\n") ? "the log reads while held" : "the log lacks the line");
        Write(Library.LogPath);
        output.Flush();
        return 0;
    }
}
