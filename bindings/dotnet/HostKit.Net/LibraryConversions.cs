// The conversions between narrow text in a Windows code page and UTF-16. None of them
// obtains the entry object: a conversion reads no catalogue, so an early conversion leaves
// the catalogue's folder and the current directory free to be set afterwards.
// The library writes a terminator after what it converts; a result that fills the
// caller's span exactly is therefore converted once more into a buffer one element longer
// (on the stack, or one rented from the shared pool) and copied, which allocates nothing.
// On .NET 8 and later most texts to and from 65001 take the runtime's transcoder instead
// (LibraryManagedUtf8.cs), with the library's results.
using System;
using System.Buffers;
using System.ComponentModel;
using System.Runtime.CompilerServices;
using static HostKit.NativeMethods;

namespace HostKit
{
    public static unsafe partial class Library
    {
        /// <summary>The UTF-8 code page (65001).</summary>
        public const int Utf8CodePage = 65001;

        // Results of up to this many elements that fill the caller's span exactly are made
        // again on the stack; longer ones in a rented array.
        const int ExactFitStackElements = 1024;

        /// <summary>Narrow text in a Windows code page widened to a string (UTF-16). Obtains no entry
        /// object and reads no catalogue.</summary>
        /// <param name="text">The bytes; conversion ends at the first NUL byte.</param>
        /// <param name="codePage">The code page of the bytes (as <see cref="System.Text.Encoding.CodePage"/>):
        /// 0 for the system ANSI code page, 65001 for UTF-8, 1252, 932, 936, 949 and the others the
        /// platform knows.</param>
        /// <returns>The text; invalid bytes become the platform's substitute. An empty string for null
        /// or empty text, for a code page the library refuses, and when the library fails.</returns>
        /// <exception cref="DllNotFoundException">The native library was not found.</exception>
        /// <exception cref="BadImageFormatException">The native library found is for another platform
        /// or bitness.</exception>
        public static string ToWide(byte[]? text, int codePage)
        {
            return ToWide(new ReadOnlySpan<byte>(text), codePage);
        }

        /// <summary>As <see cref="ToWide(byte[], int)"/>, with the code page as an unsigned number.</summary>
        /// <param name="text">The bytes.</param>
        /// <param name="codePage">The code page of the bytes.</param>
        /// <returns>The text.</returns>
        [CLSCompliant(false)]
        [EditorBrowsable(EditorBrowsableState.Never)]
        public static string ToWide(byte[]? text, uint codePage)
        {
            return ToWide(new ReadOnlySpan<byte>(text), unchecked((int)codePage));
        }

        /// <summary>As <see cref="ToWide(byte[], int)"/>, for bytes in a span.</summary>
        /// <param name="text">The bytes; conversion ends at the first NUL byte.</param>
        /// <param name="codePage">The code page of the bytes.</param>
        /// <returns>The text, as <see cref="ToWide(byte[], int)"/> gives it.</returns>
        /// <exception cref="DllNotFoundException">The native library was not found.</exception>
        /// <exception cref="BadImageFormatException">The native library found is for another platform
        /// or bitness.</exception>
        public static string ToWide(ReadOnlySpan<byte> text, int codePage)
        {
            if (text.IsEmpty) return "";
            Loaded();
#if NET8_0_OR_GREATER
            if (codePage == Utf8CodePage && WidenValidUtf8(text) is string valid) return valid;
#endif
            fixed (byte* bytes = text) return Widen(bytes, text.Length, unchecked((uint)codePage));
        }

        /// <summary>Widens narrow text into the caller's span, allocating nothing. Obtains no entry
        /// object and reads no catalogue.</summary>
        /// <param name="source">The bytes; conversion ends at the first NUL byte.</param>
        /// <param name="codePage">The code page of the bytes, as for <see cref="ToWide(byte[], int)"/>.</param>
        /// <param name="destination">Where the UTF-16 text goes, without a terminator;
        /// <see cref="GetMaxWideCharCount"/> of the source's length is always enough.</param>
        /// <param name="charsWritten">The number of characters written; 0 when the answer is false.</param>
        /// <returns><see langword="false"/> when the text does not fit the destination, whose content is
        /// then unspecified; <see langword="true"/> otherwise, also when a refused code page or a failure
        /// of the library gives no text.</returns>
        /// <exception cref="DllNotFoundException">The native library was not found.</exception>
        /// <exception cref="BadImageFormatException">The native library found is for another platform
        /// or bitness.</exception>
        public static bool TryToWide(ReadOnlySpan<byte> source, int codePage, Span<char> destination, out int charsWritten)
        {
            charsWritten = 0;
            if (source.IsEmpty) return true;
            Loaded();
#if NET8_0_OR_GREATER
            if (codePage == Utf8CodePage && TryWidenValidUtf8(source, destination, out charsWritten)) return true;
#endif
            return TryWidenByLibrary(source, codePage, destination, out charsWritten);
        }

        // The library's road of TryToWide, in a method of its own: a method that makes a
        // native call pays for the call's frame on entry, and the managed road of 65001 must
        // not. No stack buffer and no further call on the way.
        [MethodImpl(MethodImplOptions.NoInlining)]
        static bool TryWidenByLibrary(ReadOnlySpan<byte> source, int codePage, Span<char> destination, out int charsWritten)
        {
            charsWritten = 0;
            ulong length;
            fixed (byte* bytes = source)
            fixed (char* output = destination) {
                length = WidenCall(bytes, (nuint)source.Length, unchecked((uint)codePage), output, (nuint)destination.Length);
            }
            if (length < (ulong)destination.Length) {
                charsWritten = (int)length;
                return true;
            }
            return length == (ulong)destination.Length &&
                   ConvertExactFit(source, codePage, destination, out charsWritten, &WidenCall);
        }

        /// <summary>The most UTF-16 characters a narrow text of <paramref name="byteCount"/> bytes widens
        /// to, in any code page: one a byte.</summary>
        /// <param name="byteCount">The number of bytes.</param>
        /// <returns>The number of characters.</returns>
        /// <exception cref="ArgumentOutOfRangeException"><paramref name="byteCount"/> is negative.</exception>
        public static int GetMaxWideCharCount(int byteCount)
        {
            if (byteCount < 0) throw new ArgumentOutOfRangeException(nameof(byteCount));
            return byteCount;
        }

        /// <summary>A string narrowed to a Windows code page. Obtains no entry object and reads no
        /// catalogue.</summary>
        /// <param name="text">The text; conversion ends at its first NUL character, except in 65001,
        /// which leaves NUL characters out and converts what follows them.</param>
        /// <param name="codePage">The code page to narrow to (as <see cref="System.Text.Encoding.CodePage"/>):
        /// 0 for the system ANSI code page, 65001 for UTF-8 (each UTF-16 unit encoded by itself), 1252, 932,
        /// 936, 949 and the others the platform knows.</param>
        /// <returns>The bytes, without a terminator; a character the code page cannot represent becomes
        /// a substitute. An empty array for null or empty text, for a code page the library refuses,
        /// and when the library fails.</returns>
        /// <exception cref="DllNotFoundException">The native library was not found.</exception>
        /// <exception cref="BadImageFormatException">The native library found is for another platform
        /// or bitness.</exception>
        public static byte[] ToNarrow(string? text, int codePage)
        {
            return ToNarrow(text.AsSpan(), codePage);
        }

        /// <summary>As <see cref="ToNarrow(string, int)"/>, with the code page as an unsigned number.</summary>
        /// <param name="text">The text.</param>
        /// <param name="codePage">The code page to narrow to.</param>
        /// <returns>The bytes.</returns>
        [CLSCompliant(false)]
        [EditorBrowsable(EditorBrowsableState.Never)]
        public static byte[] ToNarrow(string? text, uint codePage)
        {
            return ToNarrow(text.AsSpan(), unchecked((int)codePage));
        }

        /// <summary>As <see cref="ToNarrow(string, int)"/>, for characters in a span.</summary>
        /// <param name="text">The text.</param>
        /// <param name="codePage">The code page to narrow to.</param>
        /// <returns>The bytes, as <see cref="ToNarrow(string, int)"/> gives them.</returns>
        /// <exception cref="DllNotFoundException">The native library was not found.</exception>
        /// <exception cref="BadImageFormatException">The native library found is for another platform
        /// or bitness.</exception>
        public static byte[] ToNarrow(ReadOnlySpan<char> text, int codePage)
        {
            if (text.IsEmpty) return new byte[0];
            Loaded();
            return NarrowBytes(text, codePage);
        }

        /// <summary>Narrows text into the caller's span, allocating nothing. Obtains no entry object and
        /// reads no catalogue.</summary>
        /// <param name="source">The text, as for <see cref="ToNarrow(string, int)"/>.</param>
        /// <param name="codePage">The code page to narrow to.</param>
        /// <param name="destination">Where the bytes go, without a terminator;
        /// <see cref="GetMaxNarrowByteCount"/> of the source's length is always enough.</param>
        /// <param name="bytesWritten">The number of bytes written; 0 when the answer is false.</param>
        /// <returns><see langword="false"/> when the bytes do not fit the destination, whose content is
        /// then unspecified; <see langword="true"/> otherwise, also when a refused code page or a failure
        /// of the library gives no bytes.</returns>
        /// <exception cref="DllNotFoundException">The native library was not found.</exception>
        /// <exception cref="BadImageFormatException">The native library found is for another platform
        /// or bitness.</exception>
        public static bool TryToNarrow(ReadOnlySpan<char> source, int codePage, Span<byte> destination, out int bytesWritten)
        {
            bytesWritten = 0;
            if (source.IsEmpty) return true;
            Loaded();
#if NET8_0_OR_GREATER
            if (codePage == Utf8CodePage && TryNarrowAsStandardUtf8(source, destination, out bytesWritten)) return true;
#endif
            return TryNarrowByLibrary(source, codePage, destination, out bytesWritten);
        }

        // The library's road of TryToNarrow, apart for the reason TryWidenByLibrary is.
        [MethodImpl(MethodImplOptions.NoInlining)]
        static bool TryNarrowByLibrary(ReadOnlySpan<char> source, int codePage, Span<byte> destination, out int bytesWritten)
        {
            bytesWritten = 0;
            ulong length;
            fixed (char* units = source)
            fixed (byte* output = destination) {
                length = NarrowCall(units, (nuint)source.Length, unchecked((uint)codePage), output, (nuint)destination.Length);
            }
            if (length < (ulong)destination.Length) {
                bytesWritten = (int)length;
                return true;
            }
            return length == (ulong)destination.Length &&
                   ConvertExactFit(source, codePage, destination, out bytesWritten, &NarrowCall);
        }

        /// <summary>The most bytes a text of <paramref name="charCount"/> UTF-16 characters narrows to, in
        /// any code page: five a character and four more, what the stateful code pages (UTF-7, ISO-2022,
        /// HZ) need for their shifts; UTF-8 needs three a character, double-byte code pages two.</summary>
        /// <param name="charCount">The number of characters.</param>
        /// <returns>The number of bytes.</returns>
        /// <exception cref="ArgumentOutOfRangeException"><paramref name="charCount"/> is negative, or the
        /// answer would exceed <see cref="int.MaxValue"/>.</exception>
        public static int GetMaxNarrowByteCount(int charCount)
        {
            long bytes = 5L * charCount + 4;
            if (charCount < 0 || bytes > int.MaxValue) throw new ArgumentOutOfRangeException(nameof(charCount));
            return (int)bytes;
        }

        // The library is loaded. One call into a stack buffer; a longer result costs a
        // second call into a buffer of the length the first answered.
        [MethodImpl(MethodImplOptions.NoInlining)]
        static string Widen(byte* bytes, int count, uint codePage)
        {
            char* output = stackalloc char[StackUnits];
            var size = (nuint)count;
            ulong length = WidenCall(bytes, size, codePage, output, StackUnits);
            if (length < StackUnits) return new string(output, 0, (int)length);
            var whole = new char[length + 1];
            fixed (char* large = whole) {
                if (WidenCall(bytes, size, codePage, large, (nuint)(length + 1)) != length) return "";
                return new string(large, 0, (int)length);
            }
        }

        // A result of exactly the destination's length: the library put its terminator in place
        // of the last element, so the text is converted again by convert (WidenCall or
        // NarrowCall) into a buffer one longer (on the stack, or rented) and copied. The
        // answer is the second call's: a failure of the library there gives no text, as anywhere.
        [MethodImpl(MethodImplOptions.NoInlining)]
        static bool ConvertExactFit<TSource, TResult>(ReadOnlySpan<TSource> source, int codePage,
                                                      Span<TResult> destination, out int written,
                                                      delegate*<TSource*, nuint, uint, TResult*, nuint, nuint> convert)
            where TSource : unmanaged
            where TResult : unmanaged
        {
            written = 0;
            int whole = destination.Length + 1;
            TResult[]? rented = whole > ExactFitStackElements ? ArrayPool<TResult>.Shared.Rent(whole) : null;
            try {
                Span<TResult> exact = rented != null ? rented.AsSpan(0, whole) : stackalloc TResult[whole];
                ulong length;
                fixed (TSource* text = source)
                fixed (TResult* output = exact) {
                    length = convert(text, (nuint)source.Length, unchecked((uint)codePage), output, (nuint)whole);
                }
                if (length >= (ulong)whole) return false;
                exact.Slice(0, (int)length).CopyTo(destination);
                written = (int)length;
                return true;
            } finally {
                if (rented != null) ArrayPool<TResult>.Shared.Return(rented);
            }
        }

        // text narrowed, for callers that have loaded the library.
        internal static byte[] NarrowBytes(ReadOnlySpan<char> text, int codePage)
        {
            if (text.IsEmpty) return new byte[0];
#if NET8_0_OR_GREATER
            if (codePage == Utf8CodePage && NarrowsAsStandardUtf8(text)) return NarrowStandardUtf8(text);
#endif
            fixed (char* units = text) return Narrow(units, text.Length, unchecked((uint)codePage));
        }

        [MethodImpl(MethodImplOptions.NoInlining)]
        static byte[] Narrow(char* units, int count, uint codePage)
        {
            // Three bytes a unit is enough for all but the stateful code pages, which take the
            // second call.
            int room = count <= (StackUnits * 4) / 3 ? 3 * count + 1 : StackUnits * 4;
            byte* output = stackalloc byte[room];
            var size = (nuint)count;
            ulong length = NarrowCall(units, size, codePage, output, (nuint)room);
            if (length < (ulong)room) return new ReadOnlySpan<byte>(output, (int)length).ToArray();
            var whole = new byte[length + 1];
            fixed (byte* large = whole) {
                if (NarrowCall(units, size, codePage, large, (nuint)(length + 1)) != length) return new byte[0];
            }
            return new ReadOnlySpan<byte>(whole, 0, (int)length).ToArray();
        }
    }
}
