// The managed host's view of hostkit: a static class over the library's C interface.
// Each operation is one native call into a buffer on the stack; only a result longer than
// that buffer costs a second call, into a buffer of the length the first one answered.
// Keys and log texts cross as narrow text in the system code page (code page 0): an ASCII
// text is narrowed here, anything else by the library's own hostkit_to_narrow. A key
// translated before is answered from a bounded cache of translations, with no call at all.
using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;
using System.Threading;
using static HostKit.NativeMethods;

namespace HostKit
{
    /// <summary>The hostkit library: translation, code-page conversion and the error log.</summary>
    /// <remarks>The native library (hostkit.dll on Windows, libhostkit.so elsewhere) is loaded by the
    /// first member that needs it. When it cannot be loaded, that member throws
    /// <see cref="DllNotFoundException"/> (no library found) or <see cref="BadImageFormatException"/>
    /// (a library for another platform or bitness), naming the library, the bitness of the process and
    /// where it was looked for; the next call tries again.</remarks>
    public static unsafe class Library
    {
        /// <summary>The system ANSI code page (0), in which the library reads keys and log texts.</summary>
        public const uint AnsiCodePage = 0;

        // Results up to this many elements come back in one call.
        const int StackUnits = 256;

        // Translations already fetched: at most 16,384 pairs and 1,048,576 characters (2 MiB)
        // of keys and translations; pairs longer than 1,024 characters are not kept.
        static readonly TranslationCache translations = new TranslationCache(16384, 1 << 20, 1024);

        // The process-wide entry object, obtained by the first call that needs the library
        // (obtaining it selects the "en" catalogue); zero until then. Each public member
        // obtains it before it calls the method that calls the library, and those methods
        // are never inlined: Mono binds a method's native calls when it compiles the
        // method, and keeps a failure to bind for good, so none is compiled before the
        // library has loaded.
        static IntPtr entry;

        static IntPtr Entry
        {
            get
            {
                IntPtr known = Volatile.Read(ref entry);
                return known != IntPtr.Zero ? known : ObtainEntry();
            }
        }

        // Loads the library where this is the first call, and obtains the entry object.
        static IntPtr ObtainEntry()
        {
            return NativeLibraryLoader.FirstCall(() => {
                IntPtr known = Volatile.Read(ref entry);
                if (known != IntPtr.Zero) return known;
                IntPtr obtained = hostkit_entry_get();
                Volatile.Write(ref entry, obtained);
                return obtained;
            });
        }

        // text as a NUL-terminated narrow text in the system code page, into narrow when it
        // is ASCII and fits (the answer is then null), else in a new array.
        static byte[]? NarrowKey(string text, byte* narrow, int room)
        {
            if (text.Length < room) {
                int i = 0;
                for (; i < text.Length && text[i] < 0x80; ++i) narrow[i] = (byte)text[i];
                if (i == text.Length) {
                    narrow[i] = 0;
                    return null;
                }
            }
            byte[] bytes = ToNarrow(text, AnsiCodePage);
            var terminated = new byte[bytes.Length + 1];
            Buffer.BlockCopy(bytes, 0, terminated, 0, bytes.Length);
            return terminated;
        }

        /// <summary>
        /// The translation of a message key, optionally led by a context tag such as "m|", from the
        /// catalogue selected when the library was first used ("en.mo" in the current directory).
        /// The key is passed in the system ANSI code page (code page 0); the translation is widened
        /// in the code page of the catalogue's language.
        /// </summary>
        /// <param name="key">The message key.</param>
        /// <returns>The translation; the key itself when there is none (or no catalogue); an empty
        /// string for a null or empty key, and when the library fails (memory exhaustion).</returns>
        /// <exception cref="DllNotFoundException">The native library was not found.</exception>
        /// <exception cref="BadImageFormatException">The native library found is for another platform
        /// or bitness.</exception>
        public static string Translate(string? key)
        {
            if (key == null) return "";
            string? translation = translations.Find(key);
            if (translation != null) return translation;
            translation = TranslateByLibrary(Entry, key);
            // An empty answer is an empty key or a failure of the library: never kept.
            if (translation.Length != 0) translations.Keep(key, translation);
            return translation;
        }

        // One translation by the library: the key narrowed, one call into a stack buffer.
        [MethodImpl(MethodImplOptions.NoInlining)]
        static string TranslateByLibrary(IntPtr current, string key)
        {
            byte* narrow = stackalloc byte[StackUnits];
            byte[]? heapKey = NarrowKey(key, narrow, StackUnits);
            fixed (byte* pinned = heapKey) {
                byte* keyBytes = heapKey == null ? narrow : pinned;
                char* output = stackalloc char[StackUnits];
                ulong length = hostkit_translate(current, keyBytes, output, StackUnits);
                if (length < StackUnits) return new string(output, 0, (int)length);
                var whole = new char[length + 1];
                fixed (char* large = whole) {
                    // A second answer that differs means the text failed to translate this time.
                    if (hostkit_translate(current, keyBytes, large, (nuint)(length + 1)) != length) return "";
                    return new string(large, 0, (int)length);
                }
            }
        }

        /// <summary>Narrow text in a Windows code page widened to a string (UTF-16).</summary>
        /// <param name="text">The bytes; conversion ends at the first NUL byte.</param>
        /// <param name="codePage">The code page of the bytes: 0 for the system ANSI code page, 65001
        /// for UTF-8, 1252, 932, 936, 949 and the others the platform knows.</param>
        /// <returns>The text; invalid bytes become the platform's substitute. An empty string for null
        /// or empty text, for a code page the library refuses, and when the library fails.</returns>
        /// <exception cref="DllNotFoundException">The native library was not found.</exception>
        /// <exception cref="BadImageFormatException">The native library found is for another platform
        /// or bitness.</exception>
        public static string ToWide(byte[]? text, uint codePage)
        {
            if (text == null || text.Length == 0) return "";
            return Widen(Entry, text, codePage);
        }

        // The library is loaded: loaded is the entry object, which the conversion needs not.
        [MethodImpl(MethodImplOptions.NoInlining)]
        static string Widen(IntPtr loaded, byte[] text, uint codePage)
        {
            fixed (byte* bytes = text) {
                char* output = stackalloc char[StackUnits];
                var size = (nuint)text.Length;
                ulong length = hostkit_to_wide(bytes, size, codePage, output, StackUnits);
                if (length < StackUnits) return new string(output, 0, (int)length);
                var whole = new char[length + 1];
                fixed (char* large = whole) {
                    if (hostkit_to_wide(bytes, size, codePage, large, (nuint)(length + 1)) != length) return "";
                    return new string(large, 0, (int)length);
                }
            }
        }

        /// <summary>A string narrowed to a Windows code page.</summary>
        /// <param name="text">The text; conversion ends at its first NUL character, except in 65001,
        /// which leaves NUL characters out and converts what follows them.</param>
        /// <param name="codePage">The code page to narrow to: 0 for the system ANSI code page, 65001 for
        /// UTF-8 (each UTF-16 unit encoded by itself), 1252, 932, 936, 949 and the others the platform
        /// knows.</param>
        /// <returns>The bytes, without a terminator; a character the code page cannot represent becomes
        /// a substitute. An empty array for null or empty text, for a code page the library refuses,
        /// and when the library fails.</returns>
        /// <exception cref="DllNotFoundException">The native library was not found.</exception>
        /// <exception cref="BadImageFormatException">The native library found is for another platform
        /// or bitness.</exception>
        public static byte[] ToNarrow(string? text, uint codePage)
        {
            if (text == null || text.Length == 0) return new byte[0];
            return Narrow(Entry, text, codePage);
        }

        // The library is loaded: loaded is the entry object, which the conversion needs not.
        [MethodImpl(MethodImplOptions.NoInlining)]
        static byte[] Narrow(IntPtr loaded, string text, uint codePage)
        {
            // Three bytes a unit is the most any code page needs.
            int room = text.Length <= (StackUnits * 4) / 3 ? 3 * text.Length + 1 : StackUnits * 4;
            fixed (char* units = text) {
                byte* output = stackalloc byte[room];
                var size = (nuint)text.Length;
                ulong length = hostkit_to_narrow(units, size, codePage, output, (nuint)room);
                var result = new byte[length];
                if (length < (ulong)room) {
                    Marshal.Copy(new IntPtr(output), result, 0, (int)length);
                    return result;
                }
                var whole = new byte[length + 1];
                fixed (byte* large = whole) {
                    if (hostkit_to_narrow(units, size, codePage, large, (nuint)(length + 1)) != length)
                        return new byte[0];
                }
                Buffer.BlockCopy(whole, 0, result, 0, (int)length);
                return result;
            }
        }

        /// <summary>Writes text and a line end to the error log as one report. The text is passed in
        /// the system ANSI code page (code page 0); a CR LF in it is one line end. A null text writes
        /// nothing; a failure of the library (the log cannot be opened, memory) is silent.</summary>
        /// <param name="text">The report.</param>
        /// <exception cref="DllNotFoundException">The native library was not found.</exception>
        /// <exception cref="BadImageFormatException">The native library found is for another platform
        /// or bitness.</exception>
        public static void LogLine(string? text)
        {
            if (text == null) return;
            WriteLogLine(Entry, text);
        }

        [MethodImpl(MethodImplOptions.NoInlining)]
        static void WriteLogLine(IntPtr current, string text)
        {
            byte* narrow = stackalloc byte[StackUnits];
            byte[]? heapText = NarrowKey(text, narrow, StackUnits);
            fixed (byte* pinned = heapText) hostkit_log_line(current, heapText == null ? narrow : pinned);
        }

        /// <summary>The full path of the error log ("errors.txt" in the user's temporary directory),
        /// exactly as the file is named, whatever the script of its folder (elsewhere than Windows: the
        /// path's bytes read as UTF-8); an empty string when the library fails.</summary>
        /// <exception cref="DllNotFoundException">The native library was not found.</exception>
        /// <exception cref="BadImageFormatException">The native library found is for another platform
        /// or bitness.</exception>
        public static string LogPath
        {
            get { return ReadLogPath(Entry); }
        }

        [MethodImpl(MethodImplOptions.NoInlining)]
        static string ReadLogPath(IntPtr current)
        {
            char* output = stackalloc char[StackUnits];
            ulong length = hostkit_log_path_w(current, output, StackUnits);
            if (length < StackUnits) return new string(output, 0, (int)length);
            var whole = new char[length + 1];
            fixed (char* large = whole) {
                if (hostkit_log_path_w(current, large, (nuint)(length + 1)) != length) return "";
                return new string(large, 0, (int)length);
            }
        }
    }
}
