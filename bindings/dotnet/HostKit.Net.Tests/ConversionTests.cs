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
            yield return new object[] { 1252, new byte[] { 0x80, 0x41 }, "\u20acA" };
            yield return new object[] { 1252, new byte[] { 0x85, 0xE9 }, "\u2026\u00e9" };
            yield return new object[] { 65001, new byte[] { 0xC3, 0xA9, 0xE2, 0x82, 0xAC }, "\u00e9\u20ac" };
            // U+65E5 U+672C (two bytes each) and the half-width katakana U+FF71 (one byte).
            yield return new object[] { 932, new byte[] { 0x93, 0xFA, 0x96, 0x7B, 0xB1 }, "\u65e5\u672c\uff71" };
            // Past the stack buffers: the second call into a buffer of the whole length.
            yield return new object[] { 1252, Repeat(new byte[] { 0x80 }, 1000), new string('\u20ac', 1000) };
            yield return new object[] { 932, Repeat(new byte[] { 0x93, 0xFA }, 700), new string('\u65e5', 700) };
            yield return new object[] { 65001, Repeat(new byte[] { 0xE2, 0x82, 0xAC }, 400), new string('\u20ac', 400) };
        }

        [Theory]
        [MemberData(nameof(BothWays))]
        public void WidensAndNarrows(int codePage, byte[] bytes, string text)
        {
            Assert.Equal(text, Library.ToWide(bytes, codePage));
            Assert.Equal(bytes, Library.ToNarrow(text, codePage));
        }

        public static IEnumerable<object?[]> Widened()
        {
            yield return new object?[] { 1252, null, "" };
            yield return new object?[] { 1252, new byte[0], "" };
            yield return new object?[] { 12345, new byte[] { 0x41 }, "" };  // a code page the library refuses
            yield return new object?[] { 1252, new byte[] { 0x41, 0, 0x42 }, "A" };  // up to the first NUL
            // U+1F600 GRINNING FACE: four bytes, two UTF-16 units.
            yield return new object?[] { 65001, new byte[] { 0xF0, 0x9F, 0x98, 0x80 }, "\ud83d\ude00" };
        }

        [Theory]
        [MemberData(nameof(Widened))]
        public void WidensTheEdges(int codePage, byte[]? bytes, string text)
        {
            Assert.Equal(text, Library.ToWide(bytes, codePage));
        }

        public static IEnumerable<object?[]> Narrowed()
        {
            yield return new object?[] { 1252, null, new byte[0] };
            yield return new object?[] { 1252, "", new byte[0] };
            yield return new object?[] { 1252, "\u4e00", new byte[] { 0x3F } };  // a character 1252 lacks
            yield return new object?[] { 12345, "A", new byte[0] };
            yield return new object?[] { 1252, "A\0B", new byte[] { 0x41 } };   // up to the first NUL
            yield return new object?[] { 65001, "A\0B", new byte[] { 0x41, 0x42 } };  // 65001 leaves NUL out
            // 65001 encodes each UTF-16 unit by itself: a surrogate pair as two three-byte units.
            yield return new object?[] { 65001, "\ud83d\ude00", new byte[] { 0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80 } };
        }

        [Theory]
        [MemberData(nameof(Narrowed))]
        public void NarrowsTheEdges(int codePage, string? text, byte[] bytes)
        {
            Assert.Equal(bytes, Library.ToNarrow(text, codePage));
        }

        // The unsigned code pages of the first version still compile and answer the same.
        [Fact]
        public void TakesUnsignedCodePagesAsBefore()
        {
            Assert.Equal("\u20ac", Library.ToWide(new byte[] { 0x80 }, 1252u));
            Assert.Equal(new byte[] { 0x80 }, Library.ToNarrow("\u20ac", 1252u));
        }

        // Every byte of 1252 from 0x20 up widens and narrows back unchanged.
        [Fact]
        public void RoundTripsEveryByteOf1252()
        {
            var all = new byte[224];
            for (int i = 0; i < all.Length; ++i) all[i] = (byte)(0x20 + i);
            Assert.Equal(all, Library.ToNarrow(Library.ToWide(all, 1252), 1252));
        }

        internal static byte[] Repeat(byte[] unit, int count)
        {
            var bytes = new byte[unit.Length * count];
            for (int i = 0; i < count; ++i) Buffer.BlockCopy(unit, 0, bytes, i * unit.Length, unit.Length);
            return bytes;
        }
    }
}
