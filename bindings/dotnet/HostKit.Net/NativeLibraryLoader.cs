// The first call into the native library, made once per process and tried again after a
// failure: the type itself never needs the library to initialise, so a library that is
// missing or of the wrong bitness costs the call that needed it, not the class.
using System;
using System.IO;
using System.Runtime.InteropServices;

namespace HostKit
{
    internal static class NativeLibraryLoader
    {
        static readonly object gate = new object();

        // Runs first, the first call into the library, under a lock (a thread that comes
        // second finds the library loaded). Where the library cannot be loaded, throws a
        // DllNotFoundException or BadImageFormatException that says what was looked for
        // and where.
        internal static T FirstCall<T>(Func<T> first)
        {
            lock (gate) {
                try {
                    PreloadForProcessArchitecture();
#if !NET8_0_OR_GREATER
                    MonoLibraryProbe.EnsureLoadable();
#endif
                    return first();
                } catch (DllNotFoundException failure) {
                    throw NativeLibraryFailure.Explain(failure);
                } catch (BadImageFormatException failure) {
                    throw NativeLibraryFailure.Explain(failure);
                }
            }
        }

        // The folder, beside the application, of the copy built for this process's
        // machine ("x86", "x64"): a .NET Framework application built for any CPU carries
        // both copies and runs as either bitness.
        internal static string ArchitectureFolder
        {
            get { return (Platform.ProcessMachine?.ToString() ?? (Environment.Is64BitProcess ? "x64" : "x86")).ToLowerInvariant(); }
        }

        // Windows: the copy for this process's architecture beside the application
        // (x86\hostkit.dll, x64\hostkit.dll); elsewhere null.
        internal static string? ArchitectureCopy
        {
            get
            {
                if (!Platform.OnWindows) return null;
                return Path.Combine(AppContext.BaseDirectory, ArchitectureFolder, NativeLibraryFailure.FileName);
            }
        }

        // On Windows, loads x86\hostkit.dll or x64\hostkit.dll from beside the application,
        // where that file exists, before the runtime binds any call: the runtime then finds
        // the module already loaded by its name.
        static void PreloadForProcessArchitecture()
        {
            string? path = ArchitectureCopy;
            if (path == null || !File.Exists(path)) return;
#if NET8_0_OR_GREATER
            NativeLibrary.Load(path);
#else
            if (WindowsLoader.LoadLibraryExW(path, IntPtr.Zero, WindowsLoader.LoadWithAlteredSearchPath) == IntPtr.Zero) {
                int error = Marshal.GetLastWin32Error();
                string reason = new System.ComponentModel.Win32Exception(error).Message;
                if (error == WindowsLoader.BadExeFormat) throw new BadImageFormatException(reason, path);
                throw new DllNotFoundException(path + ": " + reason);
            }
#endif
        }

#if !NET8_0_OR_GREATER
        static class WindowsLoader
        {
            internal const uint LoadWithAlteredSearchPath = 0x8;
            internal const int BadExeFormat = 193;

            [DllImport("kernel32", CharSet = CharSet.Unicode, ExactSpelling = true, SetLastError = true)]
            internal static extern IntPtr LoadLibraryExW(string path, IntPtr file, uint flags);
        }
#endif
    }
}
