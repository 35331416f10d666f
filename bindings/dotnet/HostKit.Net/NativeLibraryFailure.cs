// The exception for a native library that could not be loaded, told so that a developer
// can act on it: which file was wanted, the bitness of the process, where it was looked
// for, and, when a file of that name was found, what it is built for instead.
using System;
using System.Collections.Generic;
#if NET8_0_OR_GREATER
using System.Diagnostics.CodeAnalysis;
#endif
using System.IO;
using System.Linq;

namespace HostKit
{
    internal static class NativeLibraryFailure
    {
        // The file the runtime looks for on this system.
        internal static string FileName
        {
            get
            {
                if (Platform.OnWindows) return NativeMethods.LibraryName + ".dll";
                if (Platform.OnMacOS) return "lib" + NativeMethods.LibraryName + ".dylib";
                return "lib" + NativeMethods.LibraryName + ".so";
            }
        }

        // The variable that names the system's search path for libraries.
        static string SearchPathVariable
        {
            get
            {
                if (Platform.OnWindows) return "PATH";
                if (Platform.OnMacOS) return "DYLD_LIBRARY_PATH";
                return "LD_LIBRARY_PATH";
            }
        }

        // A DllNotFoundException, or a BadImageFormatException where the file found is built
        // for another machine or system, with the runtime's own exception inside.
        internal static Exception Explain(Exception failure)
        {
            List<string> folders = SearchedFolders();
            string looked = "Looked in: " + string.Join(", ", folders) + "; then the system's own places (" +
                            SearchPathVariable + "=" + (Environment.GetEnvironmentVariable(SearchPathVariable) ?? "") +
                            ").";
            string said = " Loading it said: " + failure.Message;
            foreach (string folder in folders.Concat(SearchPathFolders())) {
                string path = Path.Combine(folder, FileName);
                if (!File.Exists(path)) continue;
                string? mismatch = Mismatch(path);
                if (mismatch != null) {
                    return new BadImageFormatException("The native library " + NativeMethods.LibraryName + " cannot be loaded into this " +
                                                       Platform.ProcessDescription + ": " + mismatch + " " + looked + said,
                                                       path, failure);
                }
            }
            string message = "The native library " + NativeMethods.LibraryName + " (" + FileName +
                             ") could not be loaded into this " + Platform.ProcessDescription + ". " + looked + said;
            if (failure is BadImageFormatException) return new BadImageFormatException(message, failure);
            return new DllNotFoundException(message, failure);
        }

        // Why the file at path cannot serve this process, or null when its header fits.
        static string? Mismatch(string path)
        {
            LibraryImage? image = LibraryImage.Read(path);
            if (image == null || Platform.OnMacOS) return null;
            ImageFormat wanted = Platform.OnWindows ? ImageFormat.PortableExecutable : ImageFormat.Elf;
            if (image.Value.Format != wanted) {
                return path + " is a " + (image.Value.Format == ImageFormat.Elf ? "Linux (ELF)" : "Windows (PE)") +
                       " library, not one for this system.";
            }
            Machine? machine = image.Value.Machine, process = Platform.ProcessMachine;
            if (machine == null || process == null || machine == process) return null;
            return path + " is a " + Platform.Bits(machine.Value) + "-bit library for " + machine.Value + ", not one for " +
                   process.Value + ".";
        }

        // The folders this binding and the runtime look in before the system's search path,
        // in that order, each once.
        static List<string> SearchedFolders()
        {
            var folders = new List<string>();
            string? copy = NativeLibraryLoader.ArchitectureCopy;
            if (copy != null) Add(folders, Path.GetDirectoryName(copy));
            // .NET lists the folders of the packages' native files (runtimes/<rid>/native).
            if (AppContext.GetData("NATIVE_DLL_SEARCH_DIRECTORIES") is string native) {
                foreach (string folder in native.Split(new[] { Path.PathSeparator }, StringSplitOptions.RemoveEmptyEntries))
                    Add(folders, folder);
            }
            Add(folders, AssemblyFolder());
            Add(folders, AppContext.BaseDirectory);
            return folders;
        }

        static IEnumerable<string> SearchPathFolders()
        {
            string? value = Environment.GetEnvironmentVariable(SearchPathVariable);
            if (value == null) return new string[0];
            return value.Split(new[] { Path.PathSeparator }, StringSplitOptions.RemoveEmptyEntries);
        }

        // None in an application published as a single file or ahead of time, where the
        // assembly has no file of its own: the application's folder stands for it.
#if NET8_0_OR_GREATER
        [UnconditionalSuppressMessage("SingleFile", "IL3000", Justification = "An empty location is answered by null.")]
#endif
        internal static string? AssemblyFolder()
        {
            string location = typeof(NativeLibraryFailure).Assembly.Location;
            return location.Length == 0 ? null : Path.GetDirectoryName(location);
        }

        static void Add(List<string> folders, string? folder)
        {
            if (string.IsNullOrEmpty(folder)) return;
            string trimmed = folder!.TrimEnd(Path.DirectorySeparatorChar, Path.AltDirectorySeparatorChar);
            if (trimmed.Length == 0) trimmed = folder;
            StringComparison comparison = Platform.OnWindows ? StringComparison.OrdinalIgnoreCase : StringComparison.Ordinal;
            foreach (string known in folders) {
                if (string.Equals(known, trimmed, comparison)) return;
            }
            folders.Add(trimmed);
        }
    }
}
