using System;
using System.Collections.Generic;
using System.Linq;
using System.Text;
using Xunit;

namespace HostKit.Tests
{
    // The conversions to and from 65001 give the library's results for every input, whichever
    // road the binding takes for it (on .NET the runtime's transcoder for most texts): each
    // public form is compared with the library's entry point called directly, into a buffer
    // that always suffices.
    public unsafe class Utf8RoadTests
    {
        public Utf8RoadTests()
        {
            TestEnvironment.EnterCatalogFolder();
            // Binds the native library, which the direct calls below take for granted.
            Library.ToWide(new byte[] { 0x41 }, 1252);
        }

        static byte[] LibraryNarrowed(string text)
        {
            var output = new byte[Library.GetMaxNarrowByteCount(text.Length) + 1];
            fixed (char* units = text)
            fixed (byte* bytes = output) {
                nuint length = NativeMethods.hostkit_to_narrow(units, (nuint)text.Length, Library.Utf8CodePage, bytes,
                                                               (nuint)output.Length);
                return output.Take((int)length).ToArray();
            }
        }

        static string LibraryWidened(byte[] text)
        {
            var output = new char[text.Length + 1];
            fixed (byte* bytes = text)
            fixed (char* chars = output) {
                nuint length = NativeMethods.hostkit_to_wide(bytes, (nuint)text.Length, Library.Utf8CodePage, chars,
                                                             (nuint)output.Length);
                return new string(output, 0, (int)length);
            }
        }

        // Every form of narrowing, and the Try form into destinations one short of the
        // library's result, of its length, one longer and of the most any text needs.
        static void NarrowsAsTheLibrary(string text)
        {
            byte[] expected = LibraryNarrowed(text);
            string shown = string.Join(" ", text.Select(unit => ((int)unit).ToString("X4")));
            Assert.True(expected.SequenceEqual(Library.ToNarrow(text, Library.Utf8CodePage)), "ToNarrow of " + shown);
            Assert.True(expected.SequenceEqual(Library.ToNarrow(text.AsSpan(), Library.Utf8CodePage)), "ToNarrow(span) of " + shown);
            foreach (int room in new[] { expected.Length - 1, expected.Length, expected.Length + 1,
                                         Library.GetMaxNarrowByteCount(text.Length) }) {
                if (room < 0) continue;
                var destination = new byte[room];
                bool fits = Library.TryToNarrow(text.AsSpan(), Library.Utf8CodePage, destination, out int written);
                Assert.True(fits == room >= expected.Length, "TryToNarrow into " + room + " of " + shown);
                Assert.True((fits ? expected : new byte[0]).SequenceEqual(destination.Take(written)),
                            "TryToNarrow into " + room + " of " + shown);
            }
        }

        static void WidensAsTheLibrary(byte[] bytes)
        {
            string expected = LibraryWidened(bytes);
            string shown = BitConverter.ToString(bytes);
            Assert.True(expected == Library.ToWide(bytes, Library.Utf8CodePage), "ToWide of " + shown);
            Assert.True(expected == Library.ToWide(new ReadOnlySpan<byte>(bytes), Library.Utf8CodePage), "ToWide(span) of " + shown);
            foreach (int room in new[] { expected.Length - 1, expected.Length, expected.Length + 1,
                                         Library.GetMaxWideCharCount(bytes.Length) }) {
                if (room < 0) continue;
                var destination = new char[room];
                bool fits = Library.TryToWide(bytes, Library.Utf8CodePage, destination, out int written);
                Assert.True(fits == room >= expected.Length, "TryToWide into " + room + " of " + shown);
                Assert.True((fits ? expected : "") == new string(destination, 0, written), "TryToWide into " + room + " of " + shown);
            }
        }

        public static IEnumerable<object[]> Texts()
        {
            string[] texts = {
                "", "a", "\u0001", "\u007f\u0080\u07ff\u0800\ud7ff",
                // NUL units, which the library leaves out, at the start, inside, at the end.
                "\0", "\0abc", "ab\0c", "abc\0", "\u00e9\0\u20ac",
                // Surrogates, paired and alone, which the library encodes unit by unit.
                "\ud83d\ude00", "a\ud83d\ude00b", "\ud800", "\udc00", "a\ud83d", "\ude00a", "\udbff\udfff", "\ude00\ud83d",
                // Above the surrogates: one scan alone does not rule them out.
                "\ue000", "\uffff", "\ufffd", "\ufeffa", "\u00e9\ue000\u20ac", "\uffff\0", "\uf8ff\udc00",
                // Past the stack buffer of the allocating forms, with and without a surrogate.
                new string('\u20ac', 256), new string('\u20ac', 257), new string('a', 300) + "\ud83d\ude00",
                new string('\u00e9', 400) + "\0x",
            };
            return texts.Select(text => new object[] { text });
        }

        // One test case for the whole table: lone surrogates do not survive the serialisation of
        // test cases one by one.
        [Theory]
        [MemberData(nameof(Texts), DisableDiscoveryEnumeration = true)]
        public void NarrowingGivesTheLibrarysBytes(string text)
        {
            NarrowsAsTheLibrary(text);
        }

        public static IEnumerable<object[]> ByteTexts()
        {
            byte[][] texts = {
                new byte[0], new byte[] { 0x41 },
                // NUL bytes: the library widens what comes before the first.
                new byte[] { 0 }, new byte[] { 0, 0x41 }, new byte[] { 0x41, 0, 0x42 }, new byte[] { 0x41, 0 },
                new byte[] { 0x41, 0, 0xFF }, new byte[] { 0xFF, 0, 0x41 }, new byte[] { 0xE2, 0x82, 0, 0x41 },
                // Valid sequences of each length, the byte order mark, U+FFFD, U+10FFFF.
                new byte[] { 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80 }, new byte[] { 0xEF, 0xBB, 0xBF, 0x41 },
                new byte[] { 0xEF, 0xBF, 0xBD }, new byte[] { 0xEF, 0xBF, 0xBF }, new byte[] { 0xF4, 0x8F, 0xBF, 0xBF },
                // Overlong forms, among them the two-byte NUL.
                new byte[] { 0xC0, 0x80 }, new byte[] { 0xC1, 0xBF }, new byte[] { 0xE0, 0x80, 0x80 },
                new byte[] { 0xE0, 0x9F, 0xBF }, new byte[] { 0xF0, 0x8F, 0xBF, 0xBF },
                // Encoded surrogates, alone and as the library's six-byte pair.
                new byte[] { 0xED, 0xA0, 0x80 }, new byte[] { 0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80 },
                // Beyond U+10FFFF, bytes that never occur, lone continuations, cut sequences.
                new byte[] { 0xF4, 0x90, 0x80, 0x80 }, new byte[] { 0xF5, 0x80 }, new byte[] { 0xFF }, new byte[] { 0xFE, 0x41 },
                new byte[] { 0x80 }, new byte[] { 0x41, 0xBF, 0x42 }, new byte[] { 0xE2, 0x82 }, new byte[] { 0x41, 0xE2 },
                new byte[] { 0xF0, 0x9F, 0x98 }, new byte[] { 0xE2, 0x41 },
                // Past the stack buffer of the allocating form, valid and with a fault at the end.
                Encoding.UTF8.GetBytes(new string('\u20ac', 100)), Encoding.UTF8.GetBytes(new string('a', 257)),
                Encoding.UTF8.GetBytes(new string('\u00e9', 300)).Concat(new byte[] { 0xE2 }).ToArray(),
            };
            return texts.Select(text => new object[] { text });
        }

        [Theory]
        [MemberData(nameof(ByteTexts))]
        public void WideningGivesTheLibrarysText(byte[] bytes)
        {
            WidensAsTheLibrary(bytes);
        }

        // Random texts built from the pieces where the roads could part, seeded so that a
        // failure repeats.
        [Fact]
        public void RandomTextsGiveTheLibrarysResults()
        {
            var random = new Random(6501);
            char[] units = { 'a', '\0', '\u00e9', '\u20ac', '\ud7ff', '\ud83d', '\ude00', '\ue000', '\ufffd', '\uffff' };
            byte[][] pieces = {
                new byte[] { 0x41 }, new byte[] { 0 }, new byte[] { 0xC3, 0xA9 }, new byte[] { 0xE2, 0x82, 0xAC },
                new byte[] { 0xF0, 0x9F, 0x98, 0x80 }, new byte[] { 0x80 }, new byte[] { 0xBF }, new byte[] { 0xC0 },
                new byte[] { 0xC2 }, new byte[] { 0xE0 }, new byte[] { 0xED }, new byte[] { 0xA0 }, new byte[] { 0xF4 },
                new byte[] { 0x90 }, new byte[] { 0xF5 }, new byte[] { 0xFF },
            };
            for (int i = 0; i < 1000; ++i) {
                var text = new char[random.Next(0, 24)];
                for (int at = 0; at < text.Length; ++at)
                    text[at] = random.Next(4) == 0 ? (char)random.Next(0x10000) : units[random.Next(units.Length)];
                NarrowsAsTheLibrary(new string(text));

                var bytes = new List<byte>();
                for (int count = random.Next(0, 16); count > 0; --count)
                    bytes.AddRange(random.Next(4) == 0 ? new[] { (byte)random.Next(1, 256) } : pieces[random.Next(pieces.Length)]);
                WidensAsTheLibrary(bytes.ToArray());
            }
        }
    }
}
