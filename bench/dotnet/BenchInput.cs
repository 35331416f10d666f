// What the binding's benchmarks share, under Mono and on .NET alike: the keys of the
// catalogue the host's-path benchmarks translate with, those the binding translates
// (hits) in shuffled order, as many keys it has no translation for (misses), the pairs
// written as a .resources file for ResourceManager, and the 40-character text the
// conversions take. Kept to the C# that Mono's compiler takes too.
using System;
using System.Collections.Generic;
using System.IO;
using System.Resources;
using System.Text;

namespace HostKit.Benchmarks
{
    internal sealed class BenchInput
    {
        // 40 characters, Latin, German and typographic, that code page 1252 holds as well.
        public const string Text = "Gr\u00f6\u00dfe: 1234 Bytes \u2013 Datei \u00fcbersprungen \u20ac";

        // 40 characters of Japanese text with ASCII among them, for code page 932:
        // "ファイル 1234 件をスキップしました (日本語のテキスト)。 abcdefg"
        public const string JapaneseText = "\u30d5\u30a1\u30a4\u30eb 1234 \u4ef6\u3092\u30b9\u30ad\u30c3\u30d7\u3057\u307e\u3057\u305f (\u65e5\u672c\u8a9e\u306e\u30c6\u30ad\u30b9\u30c8)\u3002 abcdefg";

        public readonly List<string> Hits = new List<string>();
        public readonly List<string> Misses = new List<string>();
        public readonly Dictionary<string, string> Pairs = new Dictionary<string, string>();

        // The keys of the catalogue at path that Library.Translate translates, each with
        // its translation, shuffled with a fixed seed; a miss for each, the key with a
        // suffix no catalogue holds.
        public BenchInput(string path)
        {
            foreach (string key in CatalogueKeys(path)) {
                string translation = Library.Translate(key);
                if (translation == key || Pairs.ContainsKey(key)) continue;
                Hits.Add(key);
                Pairs.Add(key, translation);
            }
            Shuffle(Hits, 2024);
            foreach (string key in Hits) Misses.Add(key + " [not translated]");
        }

        // The pairs as pairs.resources in directory, and a ResourceManager over that file.
        public ResourceManager WriteResources(string directory)
        {
            using (var writer = new ResourceWriter(Path.Combine(directory, "pairs.resources"))) {
                foreach (KeyValuePair<string, string> pair in Pairs) writer.AddResource(pair.Key, pair.Value);
            }
            return ResourceManager.CreateFileBasedResourceManager("pairs", directory, null);
        }

        // The keys of a catalogue the library looks up as they are: no gettext context, no
        // leading tag ("m|"), a non-empty first translation form; ASCII only, so that the
        // key reads the same in every system code page.
        static List<string> CatalogueKeys(string path)
        {
            byte[] image = File.ReadAllBytes(path);
            var keys = new List<string>();
            Func<int, int> word = at => BitConverter.ToInt32(image, at);
            int count = word(8), originals = word(12), translations = word(16);
            for (int i = 0; i < count; ++i) {
                int keyLength = word(originals + 8 * i), keyOffset = word(originals + 8 * i + 4);
                int textLength = word(translations + 8 * i);
                string key = Encoding.ASCII.GetString(image, keyOffset, keyLength);
                int nul = key.IndexOf('\0');
                if (nul >= 0) key = key.Substring(0, nul);
                if (key.Length == 0 || textLength == 0 || key.IndexOf('\u0004') >= 0 || HasTag(key)) continue;
                bool ascii = true;
                for (int at = keyOffset; at < keyOffset + key.Length; ++at) ascii &= image[at] < 0x80;
                if (ascii) keys.Add(key);
            }
            return keys;
        }

        // A leading tag of the library's own: a letter, up to two letters or digits, '|'.
        static bool HasTag(string key)
        {
            if (!IsAsciiLetter(key[0])) return false;
            for (int i = 1; i < 4 && i < key.Length; ++i) {
                if (key[i] == '|') return true;
                if (!IsAsciiLetter(key[i]) && (key[i] < '0' || key[i] > '9')) return false;
            }
            return false;
        }

        static bool IsAsciiLetter(char c)
        {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        }

        static void Shuffle(List<string> list, int seed)
        {
            var random = new Random(seed);
            for (int i = list.Count - 1; i > 0; --i) {
                int j = random.Next(i + 1);
                string kept = list[i];
                list[i] = list[j];
                list[j] = kept;
            }
        }
    }
}
