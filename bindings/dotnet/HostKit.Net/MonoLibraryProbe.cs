#if !NET8_0_OR_GREATER
// Mono binds a method's native calls when it compiles the method, and a call it failed
// to bind fails for good, even once the library is there. So on Mono (elsewhere than
// Windows) the binding first loads the library itself, as Mono would find it (beside
// the assembly, beside the application, then through the system's search path), and
// compiles nothing that calls it while that fails: a later call can then still succeed.
using System;
using System.Collections.Generic;
using System.IO;
using System.Runtime.InteropServices;
using System.Text;

namespace HostKit
{
    internal static unsafe class MonoLibraryProbe
    {
        const int LoadNow = 2;  // RTLD_NOW

        static bool OnMono
        {
            get { return Type.GetType("Mono.Runtime") != null; }
        }

        // Throws a DllNotFoundException with what the system said where no file of the
        // library's name loads.
        internal static void EnsureLoadable()
        {
            if (!OnMono || Platform.OnWindows) return;
            var candidates = new List<string>();
            foreach (string? folder in new[] { NativeLibraryFailure.AssemblyFolder(), AppContext.BaseDirectory }) {
                if (string.IsNullOrEmpty(folder)) continue;
                string path = Path.Combine(folder, NativeLibraryFailure.FileName);
                if (File.Exists(path) && !candidates.Contains(path)) candidates.Add(path);
            }
            candidates.Add(NativeLibraryFailure.FileName);  // the system's search path
            var said = new List<string>();
            foreach (string candidate in candidates) {
                string? failure;
                if (TryLoad(candidate, out failure)) return;
                if (failure == null) return;  // no loader to ask: leave it to Mono
                said.Add(failure);
            }
            throw new DllNotFoundException(string.Join("; ", said));
        }

        // Loads path (kept loaded, as Mono keeps it). failure is what the system said, or
        // null where its loader itself cannot be reached.
        static bool TryLoad(string path, out string? failure)
        {
            byte[] name = Encoding.UTF8.GetBytes(path + "\0");
            fixed (byte* file = name) {
                for (int inLibc = 0; inLibc < 2; ++inLibc) {
                    try {
                        IntPtr handle = inLibc == 0 ? SystemLoader.dlopen(file, LoadNow) : SystemLoaderInLibc.dlopen(file, LoadNow);
                        if (handle != IntPtr.Zero) {
                            failure = null;
                            return true;
                        }
                        IntPtr text = inLibc == 0 ? SystemLoader.dlerror() : SystemLoaderInLibc.dlerror();
                        failure = text == IntPtr.Zero ? path + ": it did not load" : Marshal.PtrToStringAnsi(text);
                        return false;
                    } catch (DllNotFoundException) {
                    } catch (EntryPointNotFoundException) {
                    }
                }
            }
            failure = null;
            return false;
        }

        static class SystemLoader
        {
            [DllImport("libdl.so.2", ExactSpelling = true)]
            internal static extern IntPtr dlopen(byte* file, int mode);

            [DllImport("libdl.so.2", ExactSpelling = true)]
            internal static extern IntPtr dlerror();
        }

        // Where the C library holds the loader itself (musl, macOS).
        static class SystemLoaderInLibc
        {
            [DllImport("libc", ExactSpelling = true)]
            internal static extern IntPtr dlopen(byte* file, int mode);

            [DllImport("libc", ExactSpelling = true)]
            internal static extern IntPtr dlerror();
        }
    }
}
#endif
