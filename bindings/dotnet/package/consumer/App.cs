// A program built against the HostKit package as its users build theirs: it names the
// assembly it was given, then translates each key of its command line with the
// catalogue en.mo of its current directory and writes each translation as UTF-8, one
// per line, narrowed by the library itself.
using System;
using System.IO;

static class App
{
    static int Main(string[] keys)
    {
        Stream output = Console.OpenStandardOutput();
        var assembly = typeof(HostKit.Library).Assembly.GetName();
        byte[] header = HostKit.Library.ToNarrow(assembly.Name + " " + assembly.Version + "\n", 65001);
        output.Write(header, 0, header.Length);
        foreach (string key in keys)
        {
            byte[] line = HostKit.Library.ToNarrow(HostKit.Library.Translate(key) + "\n", 65001);
            output.Write(line, 0, line.Length);
        }
        output.Flush();
        return 0;
    }
}
