using System;
using System.Collections.Generic;
using Xunit;

namespace HostKit.Tests
{
    // Library.ToWide and Library.ToNarrow in the code pages the host uses.
    public class ConversionTests
    {
        public ConversionTests()
        {
            TestEnvironment.EnterCatalogFolder();
        }

        // Bytes in a code page and the text they are; each pair both ways.
        public static IEnumerable<object[]> BothWays()
        {
            yield return new object[] { 1252u, new byte[] { 0x80, 0x41 }, "\u20acA" };
            yield return new object[] { 1252u, new byte[] { 0x85, 0xE9 }, "\u2026\u00e9" };
            yield return new object[] { 65001u, new byte[] { 0xC3, 0xA9, 0xE2, 0x82, 0xAC }, "\u00e9\u20ac" };
            // U+65E5 U+672C (two bytes each) and the half-width katakana U+FF71 (one byte).
            yield return new object[] { 932u, new byte[] { 0x93, 0xFA, 0x96, 0x7B, 0xB1 }, "\u65e5\u672c\uff71" };
            // Past the stack buffers: the second call into a buffer of the whole length.
            yield return new object[] { 1252u, Repeat(new byte[] { 0x80 }, 1000), new string('\u20ac', 1000) };
            yield return new object[] { 932u, Repeat(new byte[] { 0x93, 0xFA }, 700), new string('\u65e5', 700) };
            yield return new object[] { 65001u, Repeat(new byte[] { 0xE2, 0x82, 0xAC }, 400), new string('\u20ac', 400) };
        }

        [Theory]
        [MemberData(nameof(BothWays))]
        public void WidensAndNarrows(uint codePage, byte[] bytes, string text)
        {
            Assert.Equal(text, Library.ToWide(bytes, codePage));
            Assert.Equal(bytes, Library.ToNarrow(text, codePage));
        }

        public static IEnumerable<object?[]> Widened()
        {
            yield return new object?[] { 1252u, null, "" };
            yield return new object?[] { 1252u, new byte[0], "" };
            yield return new object?[] { 12345u, new byte[] { 0x41 }, "" };  // a code page the library refuses
            yield return new object?[] { 1252u, new byte[] { 0x41, 0, 0x42 }, "A" };  // up to the first NUL
            // U+1F600 GRINNING FACE: four bytes, two UTF-16 units.
            yield return new object?[] { 65001u, new byte[] { 0xF0, 0x9F, 0x98, 0x80 }, "\ud83d\ude00" };
        }

        [Theory]
        [MemberData(nameof(Widened))]
        public void WidensTheEdges(uint codePage, byte[]? bytes, string text)
        {
            Assert.Equal(text, Library.ToWide(bytes, codePage));
        }

        public static IEnumerable<object?[]> Narrowed()
        {
            yield return new object?[] { 1252u, null, new byte[0] };
            yield return new object?[] { 1252u, "", new byte[0] };
            yield return new object?[] { 1252u, "\u4e00", new byte[] { 0x3F } };  // a character 1252 lacks
            yield return new object?[] { 12345u, "A", new byte[0] };
            yield return new object?[] { 1252u, "A\0B", new byte[] { 0x41 } };   // up to the first NUL
            yield return new object?[] { 65001u, "A\0B", new byte[] { 0x41, 0x42 } };  // 65001 leaves NUL out
            // 65001 encodes each UTF-16 unit by itself: a surrogate pair as two three-byte units.
            yield return new object?[] { 65001u, "\ud83d\ude00", new byte[] { 0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80 } };
        }

        [Theory]
        [MemberData(nameof(Narrowed))]
        public void NarrowsTheEdges(uint codePage, string? text, byte[] bytes)
        {
            Assert.Equal(bytes, Library.ToNarrow(text, codePage));
        }

        // Every byte of 1252 from 0x20 up widens and narrows back unchanged.
        [Fact]
        public void RoundTripsEveryByteOf1252()
        {
            var all = new byte[224];
            for (int i = 0; i < all.Length; ++i) all[i] = (byte)(0x20 + i);
            Assert.Equal(all, Library.ToNarrow(Library.ToWide(all, 1252), 1252));
        }

        static byte[] Repeat(byte[] unit, int count)
        {
            var bytes = new byte[unit.Length * count];
            for (int i = 0; i < count; ++i) Buffer.BlockCopy(unit, 0, bytes, i * unit.Length, unit.Length);
            return bytes;
        }
    }
}
