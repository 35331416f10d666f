// The figures of the binding's benchmarks, named alike under Mono and on .NET so that
// the two runs make one table.
namespace HostKit.Benchmarks
{
    internal static class Figures
    {
        public const string TranslateHit = "translate-hit";
        public const string TranslateMiss = "translate-miss";
        public const string NarrowUtf8 = "narrow-65001";
        public const string WideUtf8 = "wide-65001";
        public const string Narrow1252 = "narrow-1252";
        public const string Wide1252 = "wide-1252";
        public const string TryNarrowUtf8 = "try-narrow-65001";
        public const string TryWideUtf8 = "try-wide-65001";
        public const string TryNarrow1252 = "try-narrow-1252";
        public const string TryWide1252 = "try-wide-1252";
        public const string TryNarrow932 = "try-narrow-932";
        public const string TryWide932 = "try-wide-932";
        public const string LocalizerHit = "localizer-hit";
        public const string LogLine = "log-line";

        // Each figure in the table's order: its name, what it compares, the most the ratio
        // of ours to the anchor may be.
        public static readonly string[] Names = {
            TranslateHit, TranslateMiss, NarrowUtf8, WideUtf8, Narrow1252, Wide1252,
            TryNarrowUtf8, TryWideUtf8, TryNarrow1252, TryWide1252, TryNarrow932, TryWide932, LocalizerHit, LogLine,
        };

        public static readonly string[] Titles = {
            "`Library.Translate` hit, real keys shuffled, vs `ResourceManager.GetString`",
            "`Library.Translate` miss vs `ResourceManager.GetString(key) ?? key`",
            "`Library.ToNarrow` 65001, 40 chars, vs `Encoding.UTF8.GetBytes`",
            "`Library.ToWide` 65001, 40 chars' bytes, vs `Encoding.UTF8.GetString`",
            "`Library.ToNarrow` 1252, 40 chars, vs the 1252 encoding's `GetBytes`",
            "`Library.ToWide` 1252, 40 bytes, vs the 1252 encoding's `GetString`",
            "`Library.TryToNarrow` 65001 into a span vs `Encoding.UTF8.GetBytes` into a span",
            "`Library.TryToWide` 65001 into a span vs `Encoding.UTF8.GetChars` into a span",
            "`Library.TryToNarrow` 1252 into a span vs the 1252 encoding's `GetBytes` into a span",
            "`Library.TryToWide` 1252 into a span vs the 1252 encoding's `GetChars` into a span",
            "`Library.TryToNarrow` 932, 40 chars, into a span vs the 932 encoding's `GetBytes`",
            "`Library.TryToWide` 932 into a span vs the 932 encoding's `GetChars`",
            "`CatalogStringLocalizer` hit, real keys shuffled, vs `ResourceManagerStringLocalizer`",
            "`Library.LogLine`, a 40-character report, vs `StreamWriter` with `AutoFlush`",
        };

        public static readonly double[] Targets = { 0.5, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 0.5, 1.0 };
    }
}
