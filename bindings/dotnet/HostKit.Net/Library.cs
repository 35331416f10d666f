// The managed host's view of hostkit: a static class over the library's C interface.
// Each operation is one native call into a buffer on the stack; only a result longer than
// that buffer costs a second call, into a buffer of the length the first one answered.
// Keys and log texts cross as narrow text in the system code page (code page 0): an ASCII
// text is narrowed here, anything else by the library's own hostkit_to_narrow. A key
// translated before is answered from a bounded cache of translations, with no call at all.
using System;
#if NET8_0_OR_GREATER
using System.Buffers;
using System.Text;
#endif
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
    public static unsafe partial class Library
    {
        /// <summary>The system ANSI code page (0), in which the library reads keys and log texts.</summary>
        public const int AnsiCodePage = 0;

        // Results up to this many elements come back in one call.
        const int StackUnits = 256;

        // Translations already fetched: at most 16,384 pairs and 1,048,576 characters (2 MiB)
        // of keys and translations; pairs longer than 1,024 characters are not kept.
        static readonly TranslationCache translations = new TranslationCache(16384, 1 << 20, 1024);

        // The process-wide entry object, obtained by the first call that translates or logs
        // (obtaining it selects the "en" catalogue); zero until then. Each public member
        // obtains it, or only loads the library (Loaded), before it calls the method that
        // calls the library, and those methods are never inlined: Mono binds a method's
        // native calls when it compiles the method, and keeps a failure to bind for good,
        // so none is compiled before the library has loaded.
        static IntPtr entry;

        // 1 once the library is loaded, by a call that obtains no entry object.
        static int loaded;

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

        // Loads the library where nothing has yet, without obtaining the entry object: the
        // conversions, the log's path and the naming of the catalogue's folder need none,
        // and obtaining it would fix the catalogue before the host has said where it is.
        // The check is inlined into every conversion; the loading is out of its way.
        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        static void Loaded()
        {
            if (Volatile.Read(ref loaded) == 0 && Volatile.Read(ref entry) == IntPtr.Zero) Load();
        }

        [MethodImpl(MethodImplOptions.NoInlining)]
        static void Load()
        {
            NativeLibraryLoader.FirstCall(() => {
                LoadWithoutEntry();
                Volatile.Write(ref loaded, 1);
                return 0;
            });
        }

        // A conversion of nothing, which binds the library and reads no catalogue.
        [MethodImpl(MethodImplOptions.NoInlining)]
        static void LoadWithoutEntry()
        {
            hostkit_to_wide(null, 0, 0, null, 0);
        }

        /// <summary>
        /// Names the folder in which the library looks for its catalogue ("en.mo") when it first
        /// translates, in place of the current directory; <see langword="null"/> or an empty string
        /// names the current directory again. Call it before the first <see cref="Translate(string)"/>,
        /// <see cref="TryTranslate"/> or <see cref="LogLine"/>: those members obtain the library's
        /// entry object, whose creation reads the catalogue once for the life of the process. No other
        /// member does. A relative folder is taken from the current directory at that first use.
        /// </summary>
        /// <param name="folder">The catalogue's folder.</param>
        /// <returns><see langword="true"/> when the folder will be used; <see langword="false"/> once the
        /// catalogue has been read (by this process's first translation or report, from any caller of
        /// the library): nothing then changes.</returns>
        /// <exception cref="DllNotFoundException">The native library was not found.</exception>
        /// <exception cref="BadImageFormatException">The native library found is for another platform
        /// or bitness.</exception>
        public static bool SetCatalogFolder(string? folder)
        {
            if (Volatile.Read(ref entry) != IntPtr.Zero) return false;
            Loaded();
            return NameCatalogFolder(folder);
        }

        /// <summary>
        /// Names the application's base directory (<see cref="AppContext.BaseDirectory"/>, where the
        /// application's own files are) as the catalogue's folder: "en.mo" is then found beside the
        /// program whatever the current directory (a service, <c>dotnet run</c>, a shortcut's start
        /// folder). The same as <see cref="SetCatalogFolder"/> with that folder.
        /// </summary>
        /// <returns>As <see cref="SetCatalogFolder"/>.</returns>
        /// <exception cref="DllNotFoundException">The native library was not found.</exception>
        /// <exception cref="BadImageFormatException">The native library found is for another platform
        /// or bitness.</exception>
        public static bool UseApplicationCatalogFolder()
        {
            return SetCatalogFolder(AppContext.BaseDirectory);
        }

        // The folder crosses as the platform's file functions take a narrow path: in the
        // system code page on Windows, as UTF-8 elsewhere.
        [MethodImpl(MethodImplOptions.NoInlining)]
        static bool NameCatalogFolder(string? folder)
        {
            if (string.IsNullOrEmpty(folder)) return hostkit_set_catalog_folder(null) != 0;
            byte[] bytes = NarrowBytes(folder.AsSpan(), Platform.OnWindows ? AnsiCodePage : Utf8CodePage);
            var terminated = new byte[bytes.Length + 1];
            Buffer.BlockCopy(bytes, 0, terminated, 0, bytes.Length);
            fixed (byte* path = terminated) return hostkit_set_catalog_folder(path) != 0;
        }

        // text as a NUL-terminated narrow text in the system code page, into narrow when it
        // is ASCII and fits (the answer is then null), else in a new array.
        static byte[]? NarrowKey(string text, byte* narrow, int room)
        {
            if (text.Length < room) {
#if NET8_0_OR_GREATER
                if (Ascii.FromUtf16(text.AsSpan(), new Span<byte>(narrow, room), out int written) ==
                    OperationStatus.Done) {
                    narrow[written] = 0;
                    return null;
                }
#else
                int i = 0;
                for (; i < text.Length && text[i] < 0x80; ++i) narrow[i] = (byte)text[i];
                if (i == text.Length) {
                    narrow[i] = 0;
                    return null;
                }
#endif
            }
            byte[] bytes = NarrowBytes(text.AsSpan(), AnsiCodePage);
            var terminated = new byte[bytes.Length + 1];
            Buffer.BlockCopy(bytes, 0, terminated, 0, bytes.Length);
            return terminated;
        }

        /// <summary>
        /// The translation of a message key, optionally led by a context tag such as "m|", from the
        /// catalogue read when the library's entry object was obtained, by the first call of this
        /// member, <see cref="TryTranslate"/> or <see cref="LogLine"/> ("en.mo" in the folder
        /// <see cref="SetCatalogFolder"/> named, else in the current directory at that call).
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

        /// <summary>
        /// The translation of a message key, as <see cref="Translate(string)"/> gives it, into the caller's span,
        /// allocating nothing (a key that is not ASCII, or of 256 characters or more, is narrowed on the
        /// heap). Obtains the library's entry object, as <see cref="Translate(string)"/> does.
        /// </summary>
        /// <param name="key">The message key.</param>
        /// <param name="destination">Where the translation goes, without a terminator.</param>
        /// <param name="charsWritten">The number of characters written; 0 when the answer is false.</param>
        /// <returns><see langword="false"/> when the translation does not fit the destination, whose
        /// content is then unspecified; <see langword="true"/> otherwise.</returns>
        /// <exception cref="DllNotFoundException">The native library was not found.</exception>
        /// <exception cref="BadImageFormatException">The native library found is for another platform
        /// or bitness.</exception>
        public static bool TryTranslate(string? key, Span<char> destination, out int charsWritten)
        {
            charsWritten = 0;
            if (key == null) return true;
            string? translation = translations.Find(key);
            if (translation != null) {
                if (translation.Length > destination.Length) return false;
                translation.AsSpan().CopyTo(destination);
                charsWritten = translation.Length;
                return true;
            }
            fixed (char* output = destination) return TranslateInto(Entry, key, output, destination.Length, out charsWritten);
        }

        // One translation by the library straight into the caller's buffer.
        [MethodImpl(MethodImplOptions.NoInlining)]
        static bool TranslateInto(IntPtr current, string key, char* output, int room, out int written)
        {
            written = 0;
            byte* narrow = stackalloc byte[StackUnits];
            byte[]? heapKey = NarrowKey(key, narrow, StackUnits);
            fixed (byte* pinned = heapKey) {
                byte* keyBytes = heapKey == null ? narrow : pinned;
                ulong length = hostkit_translate(current, keyBytes, output, (nuint)room);
                if (length < (ulong)room) {
                    written = (int)length;
                    return true;
                }
                if (length > (ulong)room) return false;
                // Exactly room characters: the library put its terminator in place of the last.
                char[] rented = System.Buffers.ArrayPool<char>.Shared.Rent(room + 1);
                try {
                    fixed (char* exact = rented) {
                        if (hostkit_translate(current, keyBytes, exact, (nuint)(room + 1)) != length) return true;
                        new ReadOnlySpan<char>(exact, room).CopyTo(new Span<char>(output, room));
                    }
                } finally {
                    System.Buffers.ArrayPool<char>.Shared.Return(rented);
                }
                written = room;
                return true;
            }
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

        /// <summary>Writes text and a line end to the error log as one report. The text is passed in
        /// the system ANSI code page (code page 0); a CR LF in it is one line end. A null text writes
        /// nothing; a failure of the library (the log cannot be opened, memory) is silent. Obtains the
        /// library's entry object, which reads the catalogue (the log's header is translated): name its
        /// folder (<see cref="SetCatalogFolder"/>) first.</summary>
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
        /// path's bytes read as UTF-8); an empty string when the library fails. Reading it neither
        /// creates the log nor reads the catalogue.</summary>
        /// <exception cref="DllNotFoundException">The native library was not found.</exception>
        /// <exception cref="BadImageFormatException">The native library found is for another platform
        /// or bitness.</exception>
        public static string LogPath
        {
            get
            {
                Loaded();
                return ReadLogPath();
            }
        }

        // The wide path needs no entry object: the log's folder is not translated.
        [MethodImpl(MethodImplOptions.NoInlining)]
        static string ReadLogPath()
        {
            IntPtr current = IntPtr.Zero;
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
