// The managed host's view of hostkit: a static class over the library's C interface.
// Every text the library hands back comes in two calls, the first asking for the length
// and the second filling a buffer of that size. Keys and log texts cross as narrow text
// in the system code page (code page 0), made by the library's own hostkit_to_narrow.
using System;
using System.Runtime.InteropServices;

namespace HostKit
{
    public static class Library
    {
        const string Native = "hostkit";

        // The system ANSI code page, in which the library reads keys and log texts.
        public const uint AnsiCodePage = 0;

        [DllImport(Native, CallingConvention = CallingConvention.Cdecl)]
        static extern IntPtr hostkit_entry_get();

        [DllImport(Native, CallingConvention = CallingConvention.Cdecl)]
        static extern UIntPtr hostkit_translate(IntPtr entry, byte[] key, [Out] ushort[] output, UIntPtr capacity);

        [DllImport(Native, CallingConvention = CallingConvention.Cdecl)]
        static extern UIntPtr hostkit_to_wide(byte[] text, UIntPtr length, uint codePage, [Out] ushort[] output,
                                              UIntPtr capacity);

        [DllImport(Native, CallingConvention = CallingConvention.Cdecl)]
        static extern UIntPtr hostkit_to_narrow(ushort[] text, UIntPtr length, uint codePage, [Out] byte[] output,
                                                UIntPtr capacity);

        [DllImport(Native, CallingConvention = CallingConvention.Cdecl)]
        static extern void hostkit_log_line(IntPtr entry, byte[] text);

        [DllImport(Native, CallingConvention = CallingConvention.Cdecl)]
        static extern UIntPtr hostkit_log_path(IntPtr entry, [Out] byte[] output, UIntPtr capacity);

        [DllImport(Native, CallingConvention = CallingConvention.Cdecl)]
        static extern UIntPtr hostkit_log_path_w(IntPtr entry, [Out] ushort[] output, UIntPtr capacity);

        // The process-wide entry object; obtaining it first selects the "en" catalogue.
        static readonly IntPtr entry = hostkit_entry_get();

        // A call that follows the library's buffer convention: it writes at most
        // capacity - 1 elements and a terminator, and answers the whole length.
        delegate UIntPtr BufferCall<T>(T[] output, UIntPtr capacity);

        static T[] Fetch<T>(BufferCall<T> call)
        {
            ulong length = call(null, UIntPtr.Zero).ToUInt64();
            if (length == 0) return new T[0];
            var buffer = new T[length + 1];
            ulong written = call(buffer, new UIntPtr(length + 1)).ToUInt64();
            // A second answer that differs means the text failed to convert this time.
            if (written != length) return new T[0];
            Array.Resize(ref buffer, (int)length);
            return buffer;
        }

        static ushort[] Units(string text)
        {
            var units = new ushort[text.Length];
            for (int i = 0; i < text.Length; ++i) units[i] = text[i];
            return units;
        }

        static string Text(ushort[] units)
        {
            var chars = new char[units.Length];
            for (int i = 0; i < units.Length; ++i) chars[i] = (char)units[i];
            return new string(chars);
        }

        // text as a NUL-terminated narrow text in the system code page.
        static byte[] NarrowKey(string text)
        {
            byte[] narrow = ToNarrow(text ?? "", AnsiCodePage);
            Array.Resize(ref narrow, narrow.Length + 1);
            return narrow;
        }

        // The translation of a message key (optionally led by a context tag such as
        // "m|"); a key without a translation comes back as itself.
        public static string Translate(string key)
        {
            if (key == null) return "";
            byte[] narrow = NarrowKey(key);
            return Text(Fetch<ushort>((output, capacity) => hostkit_translate(entry, narrow, output, capacity)));
        }

        // Narrow text in codePage widened to a string; empty when the library refuses
        // the code page.
        public static string ToWide(byte[] text, uint codePage)
        {
            if (text == null || text.Length == 0) return "";
            var length = new UIntPtr((ulong)text.Length);
            return Text(Fetch<ushort>((output, capacity) => hostkit_to_wide(text, length, codePage, output, capacity)));
        }

        // text narrowed to codePage (65001: UTF-8); a character the code page cannot
        // represent becomes a substitute.
        public static byte[] ToNarrow(string text, uint codePage)
        {
            if (string.IsNullOrEmpty(text)) return new byte[0];
            ushort[] units = Units(text);
            var length = new UIntPtr((ulong)units.Length);
            return Fetch<byte>((output, capacity) => hostkit_to_narrow(units, length, codePage, output, capacity));
        }

        // Writes text and a line end to the error log as one report.
        public static void LogLine(string text)
        {
            hostkit_log_line(entry, NarrowKey(text));
        }

        // The full path of the error log, exactly as the file is named, whatever the
        // script of its folder.
        public static string LogPath
        {
            get
            {
                return Text(Fetch<ushort>((output, capacity) => hostkit_log_path_w(entry, output, capacity)));
            }
        }
    }
}
