#if NET8_0_OR_GREATER
using System;
using System.Linq;
using Xunit;

namespace HostKit.Tests
{
    // A short conversion calls the library without the runtime's GC transition only once its
    // code page has given text through an ordinary call: never the first call in a code page
    // (which may load the system's converter), never a code page the library refuses, never a
    // long text. Its results are the ordinary call's.
    public class BriefCallTests
    {
        public BriefCallTests()
        {
            TestEnvironment.EnterCatalogFolder();
        }

        [Fact]
        public void ShortTextsGoBrieflyOnlyInACodePageThatGaveText()
        {
            // Mac Roman: no other test converts in it, so its first call is this test's.
            const uint codePage = 10000;
            byte[] bytes = Enumerable.Range(0x20, 0xE0).Select(value => (byte)value).ToArray();
            Assert.False(Library.CallsBriefly(codePage, (nuint)bytes.Length));
            string widened = Library.ToWide(bytes, (int)codePage);
            Assert.Equal(bytes.Length, widened.Length);
            Assert.True(Library.CallsBriefly(codePage, (nuint)bytes.Length));
            Assert.True(Library.CallsBriefly(codePage, 512));
            Assert.False(Library.CallsBriefly(codePage, 513));

            // The brief calls answer as the first did, into a span and into a new string, both ways.
            Assert.Equal(widened, Library.ToWide(bytes, (int)codePage));
            var wide = new char[bytes.Length];
            Assert.True(Library.TryToWide(bytes, (int)codePage, wide, out int charsWritten));
            Assert.Equal(widened, new string(wide, 0, charsWritten));
            var narrow = new byte[bytes.Length];
            Assert.True(Library.TryToNarrow(widened.AsSpan(), (int)codePage, narrow, out int bytesWritten));
            Assert.Equal(bytes, narrow.Take(bytesWritten).ToArray());
            Assert.Equal(bytes, Library.ToNarrow(widened, (int)codePage));
            // Past the bound, the ordinary call answers the same.
            string longer = string.Concat(Enumerable.Repeat(widened, 3));
            Assert.Equal(longer, Library.ToWide(Enumerable.Repeat(bytes, 3).SelectMany(part => part).ToArray(), (int)codePage));

            // A refused code page gives no text and never goes briefly.
            Assert.Equal("", Library.ToWide(bytes, 12345));
            Assert.Empty(Library.ToNarrow("text", 12345));
            Assert.False(Library.CallsBriefly(12345, 4));
            Assert.False(Library.CallsBriefly(1U << 16 | 1252, 4));
        }
    }
}
#endif
