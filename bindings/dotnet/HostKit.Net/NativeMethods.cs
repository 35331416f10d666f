// The library's C interface, one declaration per entry point. Every parameter is a
// pointer or an integer, so neither form marshals anything: the call passes the values
// as they are. On .NET 8 and later the calls are generated at compile time (trimming and
// AOT need no runtime stubs); netstandard2.0 declares them for the runtime to bind.
using System;
using System.Runtime.InteropServices;
#if NET8_0_OR_GREATER
using System.Runtime.CompilerServices;
#endif

namespace HostKit
{
    // Internal, so outside what the CLS governs, though the compiler still checks the
    // calling-convention attributes' arrays.
#pragma warning disable CS3016
    internal static unsafe partial class NativeMethods
    {
        // The native library's name: hostkit.dll on Windows, libhostkit.so elsewhere.
        internal const string LibraryName = "hostkit";

#if NET8_0_OR_GREATER
        [LibraryImport(LibraryName), UnmanagedCallConv(CallConvs = new[] { typeof(CallConvCdecl) })]
        internal static partial IntPtr hostkit_entry_get();

        [LibraryImport(LibraryName), UnmanagedCallConv(CallConvs = new[] { typeof(CallConvCdecl) })]
        internal static partial int hostkit_set_catalog_folder(byte* folder);

        [LibraryImport(LibraryName), UnmanagedCallConv(CallConvs = new[] { typeof(CallConvCdecl) })]
        internal static partial nuint hostkit_translate(IntPtr entry, byte* key, char* output, nuint capacity);

        [LibraryImport(LibraryName), UnmanagedCallConv(CallConvs = new[] { typeof(CallConvCdecl) })]
        internal static partial nuint hostkit_to_wide(byte* text, nuint length, uint codePage, char* output,
                                                      nuint capacity);

        [LibraryImport(LibraryName), UnmanagedCallConv(CallConvs = new[] { typeof(CallConvCdecl) })]
        internal static partial nuint hostkit_to_narrow(char* text, nuint length, uint codePage, byte* output,
                                                        nuint capacity);

        // The same two entry points without the runtime's GC transition, for the calls that
        // LibraryBriefCalls.cs allows: short, and in a code page the library has set up.
        [LibraryImport(LibraryName, EntryPoint = "hostkit_to_wide"), SuppressGCTransition,
         UnmanagedCallConv(CallConvs = new[] { typeof(CallConvCdecl) })]
        internal static partial nuint hostkit_to_wide_brief(byte* text, nuint length, uint codePage, char* output,
                                                            nuint capacity);

        [LibraryImport(LibraryName, EntryPoint = "hostkit_to_narrow"), SuppressGCTransition,
         UnmanagedCallConv(CallConvs = new[] { typeof(CallConvCdecl) })]
        internal static partial nuint hostkit_to_narrow_brief(char* text, nuint length, uint codePage, byte* output,
                                                              nuint capacity);

        [LibraryImport(LibraryName), UnmanagedCallConv(CallConvs = new[] { typeof(CallConvCdecl) })]
        internal static partial nuint hostkit_translate_found(IntPtr entry, byte* key, char* output, nuint capacity, int* found);

        [LibraryImport(LibraryName), UnmanagedCallConv(CallConvs = new[] { typeof(CallConvCdecl) })]
        internal static partial nuint hostkit_catalog_size(IntPtr entry);

        [LibraryImport(LibraryName), UnmanagedCallConv(CallConvs = new[] { typeof(CallConvCdecl) })]
        internal static partial nuint hostkit_catalog_key(IntPtr entry, nuint index, byte* output, nuint capacity);

        [LibraryImport(LibraryName), UnmanagedCallConv(CallConvs = new[] { typeof(CallConvCdecl) })]
        internal static partial void hostkit_log_line(IntPtr entry, byte* text);

        [LibraryImport(LibraryName), UnmanagedCallConv(CallConvs = new[] { typeof(CallConvCdecl) })]
        internal static partial nuint hostkit_log_path_w(IntPtr entry, char* output, nuint capacity);
#else
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
        internal static extern IntPtr hostkit_entry_get();

        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
        internal static extern int hostkit_set_catalog_folder(byte* folder);

        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
        internal static extern nuint hostkit_translate(IntPtr entry, byte* key, char* output, nuint capacity);

        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
        internal static extern nuint hostkit_to_wide(byte* text, nuint length, uint codePage, char* output,
                                                     nuint capacity);

        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
        internal static extern nuint hostkit_to_narrow(char* text, nuint length, uint codePage, byte* output,
                                                       nuint capacity);

        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
        internal static extern nuint hostkit_translate_found(IntPtr entry, byte* key, char* output, nuint capacity, int* found);

        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
        internal static extern nuint hostkit_catalog_size(IntPtr entry);

        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
        internal static extern nuint hostkit_catalog_key(IntPtr entry, nuint index, byte* output, nuint capacity);

        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
        internal static extern void hostkit_log_line(IntPtr entry, byte* text);

        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
        internal static extern nuint hostkit_log_path_w(IntPtr entry, char* output, nuint capacity);
#endif
    }
#pragma warning restore CS3016
}
