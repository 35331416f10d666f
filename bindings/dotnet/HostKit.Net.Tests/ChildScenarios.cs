using System;

namespace HostKit.Tests
{
    // The scenarios a child process runs, by name.
    internal static class ChildScenarios
    {
        internal static int Run(string[] args)
        {
            Console.Error.WriteLine("no scenario " + string.Join(" ", args));
            return 2;
        }
    }
}
