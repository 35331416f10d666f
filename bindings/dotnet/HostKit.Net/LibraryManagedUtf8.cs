// The conversions to and from 65001 made by the runtime's transcoder instead of the library,
// for the texts where the two give the same result by definition; every other text goes to
// the library. Spared is the native call, which costs about as much as the whole
// conversion of a short text.
//
// Narrowing: the library encodes each UTF-16 unit by itself (a surrogate pair becomes two
// three-byte sequences) and leaves NUL units out. A text with neither a NUL unit nor a
// surrogate is therefore narrowed to standard UTF-8.
// Widening: the library decodes the bytes before the first NUL byte as the platform does;
// valid UTF-8 has one decoding only, so where the runtime finds the bytes valid its result
// is the library's. Invalid bytes, whose substitutes follow the platform's rules, go to the
// library.
#if NET8_0_OR_GREATER
using System;
using System.Buffers;
using System.Runtime.CompilerServices;
using System.Text;
using System.Text.Unicode;

namespace HostKit
{
    public static partial class Library
    {
        // Whether narrowing text to 65001 is standard UTF-8: one vectorised scan for the
        // common case of no unit outside U+0001..U+D7FF, a closer look behind the first one
        // outside it.
        static bool NarrowsAsStandardUtf8(ReadOnlySpan<char> text)
        {
            int outside = text.IndexOfAnyExceptInRange('\u0001', '\uD7FF');
            if (outside < 0) return true;
            ReadOnlySpan<char> rest = text.Slice(outside);
            return rest.IndexOfAnyInRange('\uD800', '\uDFFF') < 0 && rest.IndexOf('\0') < 0;
        }

        // TryToNarrow to 65001 where standard UTF-8 is the library's result; false leaves the
        // answer to the library. Rather than a scan of the text first, what the transcoder
        // wrote tells: it refuses lone surrogates itself, a NUL unit comes out as the byte 0
        // and a surrogate pair as a sequence led by F0..F4, while all else it writes lies in
        // 01..EF. A destination too small goes to the library too, whose result is shorter
        // where it leaves NUL units out.
        static bool TryNarrowAsStandardUtf8(ReadOnlySpan<char> source, Span<byte> destination, out int bytesWritten)
        {
            if (Utf8.FromUtf16(source, destination, out _, out bytesWritten, replaceInvalidSequences: false) ==
                    OperationStatus.Done &&
                destination.Slice(0, bytesWritten).IndexOfAnyExceptInRange((byte)0x01, (byte)0xEF) < 0)
                return true;
            bytesWritten = 0;
            return false;
        }

        // ToNarrow of a text NarrowsAsStandardUtf8 accepts. A short text is encoded on the
        // stack (three bytes a unit at most) and copied out; a long one counted first.
        static byte[] NarrowStandardUtf8(ReadOnlySpan<char> text)
        {
            if (text.Length <= StackUnits) {
                Span<byte> bytes = stackalloc byte[3 * StackUnits];
                Utf8.FromUtf16(text, bytes, out _, out int written, replaceInvalidSequences: false);
                return bytes.Slice(0, written).ToArray();
            }
            var whole = new byte[Encoding.UTF8.GetByteCount(text)];
            Utf8.FromUtf16(text, whole, out _, out _, replaceInvalidSequences: false);
            return whole;
        }

        // The bytes the library widens: those before the first NUL byte.
        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        static ReadOnlySpan<byte> UpToNul(ReadOnlySpan<byte> bytes)
        {
            int nul = bytes.IndexOf((byte)0);
            return nul < 0 ? bytes : bytes.Slice(0, nul);
        }

        // TryToWide from 65001 where the bytes are valid and the text fits; false leaves the
        // answer to the library, also for a destination too small (the bytes behind the
        // shortage were not looked at).
        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        static bool TryWidenValidUtf8(ReadOnlySpan<byte> source, Span<char> destination, out int charsWritten)
        {
            OperationStatus status = Utf8.ToUtf16(UpToNul(source), destination, out _, out charsWritten,
                                                  replaceInvalidSequences: false);
            if (status == OperationStatus.Done) return true;
            charsWritten = 0;
            return false;
        }

        // ToWide from 65001 where the bytes are valid; null leaves the text to the library. A
        // byte gives one character at most, so a short text is decoded on the stack.
        static string? WidenValidUtf8(ReadOnlySpan<byte> source)
        {
            ReadOnlySpan<byte> bytes = UpToNul(source);
            if (bytes.Length <= StackUnits) {
                Span<char> chars = stackalloc char[StackUnits];
                return Utf8.ToUtf16(bytes, chars, out _, out int written, replaceInvalidSequences: false) ==
                               OperationStatus.Done
                           ? new string(chars.Slice(0, written))
                           : null;
            }
            return Utf8.IsValid(bytes) ? Encoding.UTF8.GetString(bytes) : null;
        }
    }
}
#endif
