using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.IO;
using System.Text;

namespace HostKit.Tests
{
    // This test assembly started again as a program, on the runtime running the tests
    // (dotnet or mono), to run one scenario of ChildScenarios in a fresh process.
    internal sealed class ChildProcess
    {
        ChildProcess(int exitCode, string output, string errors)
        {
            ExitCode = exitCode;
            Output = output;
            Errors = errors;
        }

        internal int ExitCode { get; }

        // What the child printed, as lines.
        internal string Output { get; }

        internal string Errors { get; }

        internal string[] Lines
        {
            get { return Output.Replace("\r\n", "\n").TrimEnd('\n').Split('\n'); }
        }

        internal static bool OnMono
        {
            get { return Type.GetType("Mono.Runtime") != null; }
        }

        // This assembly's file where it was built: a runner may have loaded a copy of it
        // from a folder without the assemblies it references.
        static string AssemblyFile
        {
            get
            {
#if NETFRAMEWORK
                return new Uri(typeof(ChildProcess).Assembly.CodeBase).LocalPath;
#else
                return typeof(ChildProcess).Assembly.Location;
#endif
            }
        }

        // Runs scenario with arguments in workingDirectory, its environment that of this
        // process with the given variables replaced.
        internal static ChildProcess Run(string workingDirectory, IDictionary<string, string> environment,
                                         string scenario, params string[] arguments)
        {
            string assembly = AssemblyFile;
            var words = new List<string>();
            string program;
            if (OnMono) {
                program = Process.GetCurrentProcess().MainModule!.FileName!;
                words.Add("--debug");
                words.Add(assembly);
            } else if (Path.GetExtension(assembly) == ".exe") {
                program = assembly;  // .NET Framework
            } else {
                program = Environment.GetEnvironmentVariable("DOTNET_HOST_PATH") ?? "dotnet";
                words.Add("exec");
                words.Add(assembly);
            }
            words.Add(scenario);
            words.AddRange(arguments);
            var start = new ProcessStartInfo(program, CommandLine(words)) {
                UseShellExecute = false,
                RedirectStandardOutput = true,
                RedirectStandardError = true,
                StandardOutputEncoding = new UTF8Encoding(false),
                StandardErrorEncoding = new UTF8Encoding(false),
                WorkingDirectory = workingDirectory,
            };
            foreach (KeyValuePair<string, string> variable in environment) start.EnvironmentVariables[variable.Key] = variable.Value;
            using (Process process = Process.Start(start)!) {
                // Standard error on a thread of its own, so that neither pipe fills up.
                var errors = process.StandardError.ReadToEndAsync();
                string output = process.StandardOutput.ReadToEnd();
                process.WaitForExit();
                return new ChildProcess(process.ExitCode, output, errors.Result);
            }
        }

        public override string ToString()
        {
            return "exit code " + ExitCode + "\nstandard output:\n" + Output + "\nstandard error:\n" + Errors;
        }

        // Words quoted as a command line's parser splits them (backslashes double only
        // before a quote).
        static string CommandLine(IEnumerable<string> words)
        {
            var line = new StringBuilder();
            foreach (string word in words) {
                if (line.Length != 0) line.Append(' ');
                line.Append('"');
                int backslashes = 0;
                foreach (char c in word) {
                    if (c == '\\') {
                        ++backslashes;
                        continue;
                    }
                    line.Append('\\', c == '"' ? 2 * backslashes + 1 : backslashes);
                    backslashes = 0;
                    line.Append(c);
                }
                line.Append('\\', 2 * backslashes);
                line.Append('"');
            }
            return line.ToString();
        }
    }
}
