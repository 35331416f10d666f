using System;
using System.Threading;
using Xunit;

namespace HostKit.Tests
{
    // Library.Translate against en.mo compiled from tests/toolCatalogs/en.po (code page 1252).
    public class TranslateTests
    {
        public TranslateTests()
        {
            TestEnvironment.EnterCatalogFolder();
        }

        // Each key with the translation the catalogue gives it, or the key itself where it
        // has none; asked twice, the second answer comes from the binding's cache.
        [Theory]
        [InlineData("Open", "Open\u2026")]          // U+2026 HORIZONTAL ELLIPSIS, 0x85 in 1252
        [InlineData("m|Open", "Open\u2026")]        // the context tag goes before the lookup
        [InlineData("Resume", "R\u00e9sum\u00e9")]  // U+00E9 LATIN SMALL LETTER E WITH ACUTE
        [InlineData("Euro", "\u20ac")]              // U+20AC EURO SIGN, 0x80 in 1252
        [InlineData("%d file", "one file")]         // the singular of a plural entry
        [InlineData("Missing key", "Missing key")]
        [InlineData("Gr\u00f6\u00dfe", "Gr\u00f6\u00dfe")]  // narrowed and widened again in the system code page
        [InlineData("", "")]
        [InlineData(null, "")]
        public void AnswersTheCatalogueOrTheKey(string? key, string expected)
        {
            Assert.Equal(expected, Library.Translate(key));
            Assert.Equal(expected, Library.Translate(key));
        }

        // Past the stack buffer (256 units) both ways: a key narrowed on the heap, and an
        // answer that needs the second call. Past the longest pair the cache keeps, too.
        [Fact]
        public void AnswersAKeyLongerThanTheBuffers()
        {
            // 255 characters and the terminator fill the buffer; 256 are narrowed on the heap.
            foreach (int length in new[] { 255, 256, 5000 }) {
                string ascii = new string('k', length);
                Assert.Equal(ascii, Library.Translate(ascii));
            }
            string accented = new string('\u00e9', 300);
            Assert.Equal(accented, Library.Translate(accented));
            Assert.Equal(accented, Library.Translate(accented));
        }

        // Threads translating far more distinct keys than the cache holds (its 16,384
        // pairs and its 1,048,576 characters): the catalogue's translations and the keys
        // without one come back right every time, the first time and from the cache, and
        // the table above still does after the cache started over.
        [Fact]
        public void AnswersRightOnThreadsBeyondTheCachesBounds()
        {
            string[,] translated = {
                { "Open", "Open\u2026" }, { "m|Open", "Open\u2026" }, { "Resume", "R\u00e9sum\u00e9" },
                { "Euro", "\u20ac" }, { "%d file", "one file" }, { "Missing key", "Missing key" },
            };
            int wrong = 0;
            var threads = new Thread[4];
            for (int t = 0; t < threads.Length; ++t) {
                int index = t;
                threads[t] = new Thread(() => {
                    for (int i = 0; i < 30000; ++i) {
                        int c = (i + index) % translated.GetLength(0);
                        if (Library.Translate(translated[c, 0]) != translated[c, 1]) Interlocked.Increment(ref wrong);
                        string miss = "a key the catalogue does not have, number " + (i * 4 + index);
                        if (Library.Translate(miss) != miss) Interlocked.Increment(ref wrong);
                        if (Library.Translate(miss) != miss) Interlocked.Increment(ref wrong);
                    }
                });
            }
            foreach (Thread thread in threads) thread.Start();
            foreach (Thread thread in threads) thread.Join();
            Assert.Equal(0, wrong);
            for (int c = 0; c < translated.GetLength(0); ++c) Assert.Equal(translated[c, 1], Library.Translate(translated[c, 0]));
        }
    }
}
