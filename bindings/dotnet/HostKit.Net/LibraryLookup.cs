// Translations that say whether the catalogue gave them, and the catalogue's keys: what a
// string localizer of the hosting model needs to tell a miss from a hit.
using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using static HostKit.NativeMethods;

namespace HostKit
{
    public static unsafe partial class Library
    {
        // Lookups already made, with the same bounds as the translations' cache. A miss is kept
        // as the one string Missing, told apart by reference: a hit may equal its key.
        static readonly TranslationCache lookups = new TranslationCache(16384, 1 << 20, 1024);
        static readonly string Missing = new string('\0', 1);

        /// <summary>
        /// The translation of a message key, as <see cref="Translate(string)"/> gives it, and whether the
        /// catalogue has one. Obtains the library's entry object, as <see cref="Translate(string)"/> does.
        /// </summary>
        /// <param name="key">The message key.</param>
        /// <param name="found"><see langword="true"/> when the catalogue translates the key, also to the
        /// key itself; <see langword="false"/> when the key comes back because there is no translation
        /// (or no catalogue), and for a null or empty key.</param>
        /// <returns>The translation, or the key.</returns>
        /// <exception cref="DllNotFoundException">The native library was not found.</exception>
        /// <exception cref="BadImageFormatException">The native library found is for another platform
        /// or bitness.</exception>
        public static string Translate(string? key, out bool found)
        {
            found = false;
            if (key == null) return "";
            string? known = lookups.Find(key);
            if (known != null) {
                found = !ReferenceEquals(known, Missing);
                return found ? known : key;
            }
            string translation = LookUpByLibrary(Entry, key, out found);
            if (translation.Length != 0) lookups.Keep(key, found ? translation : Missing);
            return translation;
        }

        [MethodImpl(MethodImplOptions.NoInlining)]
        static string LookUpByLibrary(IntPtr current, string key, out bool found)
        {
            byte* narrow = stackalloc byte[StackUnits];
            byte[]? heapKey = NarrowKey(key, narrow, StackUnits);
            int kept = 0;
            fixed (byte* pinned = heapKey) {
                byte* keyBytes = heapKey == null ? narrow : pinned;
                char* output = stackalloc char[StackUnits];
                ulong length = hostkit_translate_found(current, keyBytes, output, StackUnits, &kept);
                found = kept != 0;
                if (length < StackUnits) return new string(output, 0, (int)length);
                var whole = new char[length + 1];
                fixed (char* large = whole) {
                    if (hostkit_translate_found(current, keyBytes, large, (nuint)(length + 1), &kept) != length) {
                        found = false;
                        return "";
                    }
                    return new string(large, 0, (int)length);
                }
            }
        }

        /// <summary>
        /// The keys of the catalogue's entries, in the catalogue's order (sorted by their bytes), each as
        /// <see cref="Translate(string)"/> takes it: a key that <see cref="Translate(string, out bool)"/>
        /// finds. The header entry (the empty key) is left out. Empty without a catalogue. Obtains the
        /// library's entry object, as <see cref="Translate(string)"/> does.
        /// </summary>
        /// <returns>The keys.</returns>
        /// <exception cref="DllNotFoundException">The native library was not found.</exception>
        /// <exception cref="BadImageFormatException">The native library found is for another platform
        /// or bitness.</exception>
        public static IReadOnlyList<string> CatalogKeys()
        {
            return ReadCatalogKeys(Entry);
        }

        // Each key crosses as the narrow text it is in the catalogue and is read in the system
        // code page, the one in which Translate narrows keys again.
        [MethodImpl(MethodImplOptions.NoInlining)]
        static IReadOnlyList<string> ReadCatalogKeys(IntPtr current)
        {
            var keys = new List<string>();
            ulong count = hostkit_catalog_size(current);
            byte* small = stackalloc byte[StackUnits];
            for (ulong index = 0; index < count; ++index) {
                ulong length = hostkit_catalog_key(current, (nuint)index, small, StackUnits);
                if (length == 0) continue;
                if (length < StackUnits) {
                    keys.Add(Widen(small, (int)length, AnsiCodePage));
                    continue;
                }
                var whole = new byte[length + 1];
                fixed (byte* large = whole) {
                    if (hostkit_catalog_key(current, (nuint)index, large, (nuint)(length + 1)) == length)
                        keys.Add(Widen(large, (int)length, AnsiCodePage));
                }
            }
            return keys;
        }
    }
}
