// The managed host's view of hostkit: a static class over the library's C interface.
// Each operation is one native call into a buffer on the stack; only a result longer than
// that buffer costs a second call, into a buffer of the length the first one answered.
// Keys and log texts cross as narrow text in the system code page (code page 0): an ASCII
// text is narrowed here, anything else by the library's own hostkit_to_narrow. A key
// translated before is answered from a bounded cache of translations, with no call at all.
using System;
using System.Runtime.InteropServices;
using System.Threading;

namespace HostKit
{
    /// <summary>The hostkit library: translation, code-page conversion and the error log.</summary>
    public static unsafe class Library
    {
        const string Native = "hostkit";

        /// <summary>The system ANSI code page (0), in which the library reads keys and log texts.</summary>
        public const uint AnsiCodePage = 0;

        // Results up to this many elements come back in one call.
        const int StackUnits = 256;

        [DllImport(Native, CallingConvention = CallingConvention.Cdecl)]
        static extern IntPtr hostkit_entry_get();

        [DllImport(Native, CallingConvention = CallingConvention.Cdecl)]
        static extern UIntPtr hostkit_translate(IntPtr entry, byte* key, char* output, UIntPtr capacity);

        [DllImport(Native, CallingConvention = CallingConvention.Cdecl)]
        static extern UIntPtr hostkit_to_wide(byte* text, UIntPtr length, uint codePage, char* output,
                                              UIntPtr capacity);

        [DllImport(Native, CallingConvention = CallingConvention.Cdecl)]
        static extern UIntPtr hostkit_to_narrow(char* text, UIntPtr length, uint codePage, byte* output,
                                                UIntPtr capacity);

        [DllImport(Native, CallingConvention = CallingConvention.Cdecl)]
        static extern void hostkit_log_line(IntPtr entry, byte* text);

        [DllImport(Native, CallingConvention = CallingConvention.Cdecl)]
        static extern UIntPtr hostkit_log_path_w(IntPtr entry, char* output, UIntPtr capacity);

        // The process-wide entry object; obtaining it first selects the "en" catalogue.
        static readonly IntPtr entry = hostkit_entry_get();

        // Translations already fetched: at most 16,384 pairs and 1,048,576 characters (2 MiB)
        // of keys and translations; pairs longer than 1,024 characters are not kept.
        static readonly TranslationCache translations = new TranslationCache(16384, 1 << 20, 1024);

        static UIntPtr Size(int count)
        {
            return new UIntPtr((uint)count);
        }

        // text as a NUL-terminated narrow text in the system code page, into narrow when it
        // is ASCII and fits (the answer is then narrow itself), else in a new array.
        static byte[] NarrowKey(string text, byte* narrow, int room, out bool onStack)
        {
            onStack = false;
            if (text.Length < room) {
                int i = 0;
                for (; i < text.Length && text[i] < 0x80; ++i) narrow[i] = (byte)text[i];
                if (i == text.Length) {
                    narrow[i] = 0;
                    onStack = true;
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
        /// <returns>The translation; the key itself when there is none (or no catalogue); an empty
        /// string for a null or empty key, and when the library fails (memory exhaustion).</returns>
        public static string Translate(string key)
        {
            if (key == null) return "";
            string translation = translations.Find(key);
            if (translation != null) return translation;
            translation = TranslateByLibrary(key);
            // An empty answer is an empty key or a failure of the library: never kept.
            if (translation.Length != 0) translations.Keep(key, translation);
            return translation;
        }

        // One translation by the library: the key narrowed, one call into a stack buffer.
        static string TranslateByLibrary(string key)
        {
            byte* narrow = stackalloc byte[StackUnits];
            bool onStack;
            byte[] heapKey = NarrowKey(key, narrow, StackUnits, out onStack);
            fixed (byte* pinned = heapKey) {
                byte* keyBytes = onStack ? narrow : pinned;
                char* output = stackalloc char[StackUnits];
                ulong length = hostkit_translate(entry, keyBytes, output, Size(StackUnits)).ToUInt64();
                if (length < StackUnits) return new string(output, 0, (int)length);
                var whole = new char[length + 1];
                fixed (char* large = whole) {
                    // A second answer that differs means the text failed to translate this time.
                    if (hostkit_translate(entry, keyBytes, large, new UIntPtr(length + 1)).ToUInt64() != length) return "";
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
        public static string ToWide(byte[] text, uint codePage)
        {
            if (text == null || text.Length == 0) return "";
            fixed (byte* bytes = text) {
                char* output = stackalloc char[StackUnits];
                var size = Size(text.Length);
                ulong length = hostkit_to_wide(bytes, size, codePage, output, Size(StackUnits)).ToUInt64();
                if (length < StackUnits) return new string(output, 0, (int)length);
                var whole = new char[length + 1];
                fixed (char* large = whole) {
                    if (hostkit_to_wide(bytes, size, codePage, large, new UIntPtr(length + 1)).ToUInt64() != length) return "";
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
        public static byte[] ToNarrow(string text, uint codePage)
        {
            if (string.IsNullOrEmpty(text)) return new byte[0];
            // Three bytes a unit is the most any code page needs.
            int room = text.Length <= (StackUnits * 4) / 3 ? 3 * text.Length + 1 : StackUnits * 4;
            fixed (char* units = text) {
                byte* output = stackalloc byte[room];
                var size = Size(text.Length);
                ulong length = hostkit_to_narrow(units, size, codePage, output, Size(room)).ToUInt64();
                var result = new byte[length];
                if (length < (ulong)room) {
                    Marshal.Copy(new IntPtr(output), result, 0, (int)length);
                    return result;
                }
                var whole = new byte[length + 1];
                fixed (byte* large = whole) {
                    if (hostkit_to_narrow(units, size, codePage, large, new UIntPtr(length + 1)).ToUInt64() != length)
                        return new byte[0];
                }
                Buffer.BlockCopy(whole, 0, result, 0, (int)length);
                return result;
            }
        }

        /// <summary>Writes text and a line end to the error log as one report. The text is passed in
        /// the system ANSI code page (code page 0); a CR LF in it is one line end. A null text writes
        /// nothing; a failure of the library (the log cannot be opened, memory) is silent.</summary>
        public static void LogLine(string text)
        {
            byte* narrow = stackalloc byte[StackUnits];
            bool onStack;
            byte[] heapText = NarrowKey(text ?? "", narrow, StackUnits, out onStack);
            fixed (byte* pinned = heapText) hostkit_log_line(entry, onStack ? narrow : pinned);
        }

        /// <summary>The full path of the error log ("errors.txt" in the user's temporary directory),
        /// exactly as the file is named, whatever the script of its folder (elsewhere than Windows: the
        /// path's bytes read as UTF-8); an empty string when the library fails.</summary>
        public static string LogPath
        {
            get
            {
                char* output = stackalloc char[StackUnits];
                ulong length = hostkit_log_path_w(entry, output, Size(StackUnits)).ToUInt64();
                if (length < StackUnits) return new string(output, 0, (int)length);
                var whole = new char[length + 1];
                fixed (char* large = whole) {
                    if (hostkit_log_path_w(entry, large, new UIntPtr(length + 1)).ToUInt64() != length) return "";
                    return new string(large, 0, (int)length);
                }
            }
        }
    }

    // Translations the binding has already fetched, kept for the next request of the same
    // key: the catalogue never changes once the entry object has selected it, so a key's
    // translation stays the same for the life of the process.
    //
    // Bounded: a fixed number of slots, two for each set of hashes, and a budget of
    // characters for the keys and translations held at once; a pair longer than a given
    // length is never kept. A new pair takes an empty slot of its set, else replaces one of
    // the two. When a pair would take the characters beyond the budget, the cache starts
    // over with a new, empty table holding just that pair.
    //
    // Thread-safe without a lock: pairs are immutable, and slots and the table are read
    // and written as single references, so a reader sees a whole pair or none. A slot is
    // swapped atomically and the replaced pair's characters are given back, so the count
    // is what the slots hold plus the pairs being stored at that moment, and a pair is
    // stored only when its characters, counted first, stay within the budget: what a table
    // holds never exceeds it. Threads still reading a dropped table finish on it.
    internal sealed class TranslationCache
    {
        sealed class Pair
        {
            public readonly string Key;
            public readonly string Translation;
            public readonly int Hash;

            public Pair(string key, string translation, int hash)
            {
                Key = key;
                Translation = translation;
                Hash = hash;
            }

            public int Characters { get { return Key.Length + Translation.Length; } }
        }

        // One generation of the cache: its slots and the characters counted into them.
        sealed class Table
        {
            public readonly Pair[] Slots;
            public int Characters;

            public Table(int slots)
            {
                Slots = new Pair[slots];
            }
        }

        readonly int setMask;
        readonly int slots;
        readonly int characterBudget;
        readonly int longestPair;
        Table table;

        // slots: a power of two, at least 2; characterBudget: the most characters of keys
        // and translations held at once; longestPair: the longest pair (key plus
        // translation, in characters) that is kept at all.
        public TranslationCache(int slots, int characterBudget, int longestPair)
        {
            this.slots = slots;
            setMask = slots / 2 - 1;
            this.characterBudget = characterBudget;
            this.longestPair = longestPair;
            table = new Table(slots);
        }

        // For tests: the characters the current table counts, and those its slots hold
        // (the same whenever no pair is being stored).
        internal int CountedCharacters { get { return Volatile.Read(ref table).Characters; } }

        internal int HeldCharacters
        {
            get
            {
                int held = 0;
                foreach (Pair pair in Volatile.Read(ref table).Slots) {
                    if (pair != null) held += pair.Characters;
                }
                return held;
            }
        }

        static int HashOf(string key)
        {
            int hash = key.GetHashCode();
            return hash ^ (hash >> 15);
        }

        // The translation kept for key, or null.
        public string Find(string key)
        {
            int hash = HashOf(key);
            Pair[] held = Volatile.Read(ref table).Slots;
            int first = (hash & setMask) * 2;
            Pair pair = Volatile.Read(ref held[first]);
            if (pair != null && pair.Hash == hash && string.Equals(pair.Key, key)) return pair.Translation;
            pair = Volatile.Read(ref held[first + 1]);
            if (pair != null && pair.Hash == hash && string.Equals(pair.Key, key)) return pair.Translation;
            return null;
        }

        // Keeps translation as key's, where the bounds allow.
        public void Keep(string key, string translation)
        {
            if (key.Length + translation.Length > longestPair) return;
            var pair = new Pair(key, translation, HashOf(key));
            Table current = Volatile.Read(ref table);
            if (Interlocked.Add(ref current.Characters, pair.Characters) > characterBudget) {
                // Full: a fresh table takes this pair; the old one is dropped whole (threads
                // still reading it finish on it).
                Interlocked.Add(ref current.Characters, -pair.Characters);
                var fresh = new Table(slots);
                fresh.Characters = pair.Characters;
                fresh.Slots[(pair.Hash & setMask) * 2] = pair;
                Interlocked.CompareExchange(ref table, fresh, current);
                return;
            }
            int first = (pair.Hash & setMask) * 2;
            int slot = Volatile.Read(ref current.Slots[first]) == null ? first
                       : Volatile.Read(ref current.Slots[first + 1]) == null ? first + 1
                       : first + ((pair.Hash >> 24) & 1);
            Pair replaced = Interlocked.Exchange(ref current.Slots[slot], pair);
            if (replaced != null) Interlocked.Add(ref current.Characters, -replaced.Characters);
        }
    }
}
