using System;
using System.Collections.Generic;
using System.Linq;
using Xunit;

namespace HostKit.Tests
{
    // The span forms: TryToWide, TryToNarrow and TryTranslate into the caller's span, and the
    // sizes that always suffice.
    public class SpanConversionTests
    {
        public SpanConversionTests()
        {
            TestEnvironment.EnterCatalogFolder();
        }

        // The pairs of ConversionTests, and one past the stack buffer of an exact fit (1,024).
        public static IEnumerable<object[]> BothWays()
        {
            foreach (object[] pair in ConversionTests.BothWays()) yield return pair;
            yield return new object[] { 1252, ConversionTests.Repeat(new byte[] { 0x41 }, 1500), new string('A', 1500) };
        }

        // Each destination size around the result's length: one short fails, the exact length
        // (where the library's terminator has no room) and more succeed.
        [Theory]
        [MemberData(nameof(BothWays))]
        public void TryFormsFillSpansOfTheExactLengthAndRefuseShorterOnes(int codePage, byte[] bytes, string text)
        {
            foreach (int room in new[] { text.Length - 1, text.Length, text.Length + 1, Library.GetMaxWideCharCount(bytes.Length) }) {
                var wide = new char[room];
                bool fits = Library.TryToWide(bytes, codePage, wide, out int charsWritten);
                Assert.Equal(room >= text.Length, fits);
                Assert.Equal(fits ? text : "", new string(wide, 0, charsWritten));
            }
            foreach (int room in new[] { bytes.Length - 1, bytes.Length, bytes.Length + 1, Library.GetMaxNarrowByteCount(text.Length) }) {
                var narrow = new byte[room];
                bool fits = Library.TryToNarrow(text.AsSpan(), codePage, narrow, out int bytesWritten);
                Assert.Equal(room >= bytes.Length, fits);
                Assert.Equal(fits ? bytes : new byte[0], narrow.Take(bytesWritten).ToArray());
            }
            Assert.Equal(text, Library.ToWide(new ReadOnlySpan<byte>(bytes), codePage));
            Assert.Equal(bytes, Library.ToNarrow(text.AsSpan(), codePage));
        }

        [Fact]
        public void EmptySourcesFitAnySpan()
        {
            Assert.True(Library.TryToWide(ReadOnlySpan<byte>.Empty, 1252, Span<char>.Empty, out int chars));
            Assert.Equal(0, chars);
            Assert.True(Library.TryToNarrow(ReadOnlySpan<char>.Empty, 1252, Span<byte>.Empty, out int bytes));
            Assert.Equal(0, bytes);
            // A refused code page gives no text, which fits.
            Assert.True(Library.TryToWide(new byte[] { 0x41 }, 12345, new char[4], out chars));
            Assert.Equal(0, chars);
        }

        // The stateful code pages spend bytes on shifts: an isolated character between ASCII ones
        // costs the most. GetMaxNarrowByteCount is enough for every one of them.
        [Theory]
        [InlineData(65000)]  // UTF-7
        [InlineData(50220)]  // ISO-2022-JP
        [InlineData(50225)]  // ISO-2022-KR
        [InlineData(52936)]  // HZ
        [InlineData(54936)]  // GB18030
        [InlineData(65001)]
        [InlineData(932)]
        public void TheMostBytesEnoughForEveryCodePage(int codePage)
        {
            foreach (string text in new[] { "\u4e00", "a\u4e00", "\u4e00a\u4e00a\u4e00", "+\u00e9+", "\ud83d\ude00x" }) {
                byte[] whole = Library.ToNarrow(text, codePage);
                int most = Library.GetMaxNarrowByteCount(text.Length);
                Assert.True(whole.Length <= most, codePage + ": " + whole.Length + " bytes for " + text.Length + " characters");
                var narrow = new byte[most];
                Assert.True(Library.TryToNarrow(text.AsSpan(), codePage, narrow, out int written));
                Assert.Equal(whole, narrow.Take(written).ToArray());
            }
        }

        [Fact]
        public void TheMostSizesRefuseNegativeCounts()
        {
            Assert.Throws<ArgumentOutOfRangeException>(() => Library.GetMaxWideCharCount(-1));
            Assert.Throws<ArgumentOutOfRangeException>(() => Library.GetMaxNarrowByteCount(-1));
            Assert.Throws<ArgumentOutOfRangeException>(() => Library.GetMaxNarrowByteCount(int.MaxValue / 4));
        }

        // From the library and, asked again, from the binding's cache: both into the exact length.
        [Theory]
        [InlineData("Open", "Open\u2026")]
        [InlineData("Missing span key", "Missing span key")]
        public void TryTranslateFillsTheExactLengthAndRefusesShorter(string key, string expected)
        {
            for (int pass = 0; pass < 2; ++pass) {
                var exact = new char[expected.Length];
                Assert.True(Library.TryTranslate(key, exact, out int written));
                Assert.Equal(expected, new string(exact, 0, written));
                Assert.False(Library.TryTranslate(key, new char[expected.Length - 1], out written));
                Assert.Equal(0, written);
                if (pass == 0) Assert.Equal(expected, Library.Translate(key));
            }
        }
    }
}
