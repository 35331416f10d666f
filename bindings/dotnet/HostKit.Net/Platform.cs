// The system and machine this process runs on, for finding and judging the native
// library. On .NET Framework and Mono the runtime-information types live in an assembly
// of their own, which an incomplete installation may lack: there, what cannot be read
// from it is taken from Environment instead, so that a diagnosis never fails itself.
using System;
using System.IO;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace HostKit
{
    internal enum Machine
    {
        X86,
        X64,
        Arm,
        Arm64,
    }

    internal static class Platform
    {
        internal static bool OnWindows
        {
            get { return Environment.OSVersion.Platform == PlatformID.Win32NT; }
        }

        internal static bool OnMacOS
        {
            get
            {
                if (OnWindows) return false;
                try {
                    return RuntimeInformationSaysMacOS();
                } catch (Exception missing) when (missing is FileNotFoundException || missing is TypeLoadException) {
                    return Environment.OSVersion.Platform == PlatformID.MacOSX;
                }
            }
        }

        // The machine the process runs as; null for one the binding does not know.
        internal static Machine? ProcessMachine
        {
            get
            {
                try {
                    return RuntimeInformationMachine();
                } catch (Exception missing) when (missing is FileNotFoundException || missing is TypeLoadException) {
                    return Environment.Is64BitProcess ? Machine.X64 : Machine.X86;
                }
            }
        }

        // "64-bit process (X64, Linux 6.1.0 ...)".
        internal static string ProcessDescription
        {
            get
            {
                string system;
                try {
                    system = RuntimeInformationSystem();
                } catch (Exception missing) when (missing is FileNotFoundException || missing is TypeLoadException) {
                    system = Environment.OSVersion.ToString();
                }
                return (IntPtr.Size * 8) + "-bit process (" + (ProcessMachine?.ToString() ?? "another machine") + ", " +
                       system + ")";
            }
        }

        internal static int Bits(Machine machine)
        {
            return machine == Machine.X86 || machine == Machine.Arm ? 32 : 64;
        }

        // Each read of RuntimeInformation sits in a method of its own, so that a missing
        // assembly fails the call to that method, where it is caught.
        [MethodImpl(MethodImplOptions.NoInlining)]
        static bool RuntimeInformationSaysMacOS()
        {
            return RuntimeInformation.IsOSPlatform(OSPlatform.OSX);
        }

        [MethodImpl(MethodImplOptions.NoInlining)]
        static Machine? RuntimeInformationMachine()
        {
            switch (RuntimeInformation.ProcessArchitecture) {
                case Architecture.X86: return Machine.X86;
                case Architecture.X64: return Machine.X64;
                case Architecture.Arm: return Machine.Arm;
                case Architecture.Arm64: return Machine.Arm64;
                default: return null;
            }
        }

        [MethodImpl(MethodImplOptions.NoInlining)]
        static string RuntimeInformationSystem()
        {
            return RuntimeInformation.OSDescription.Trim();
        }
    }
}
