// The test assembly as a program: a test starts it as a child process to run one
// scenario in a fresh process, and reads what it printed and left behind.
namespace HostKit.Tests
{
    internal static class Program
    {
        internal static int Main(string[] args)
        {
            return ChildScenarios.Run(args);
        }
    }
}
