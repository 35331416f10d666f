using System;
using System.Collections.Generic;
using System.Globalization;
using Microsoft.Extensions.Localization;

namespace HostKit.Extensions
{
    /// <summary>An <see cref="IStringLocalizer"/> over the library's one catalogue: every name is a
    /// message key, translated by <see cref="Library.Translate(string, out bool)"/>.</summary>
    /// <remarks>The first lookup reads the catalogue (see <see cref="Library.SetCatalogFolder"/>); the
    /// catalogue has one language, so the current UI culture chooses nothing.</remarks>
    public sealed class CatalogStringLocalizer : IStringLocalizer
    {
        /// <summary>The one instance: all of them would read the same catalogue.</summary>
        public static readonly CatalogStringLocalizer Instance = new CatalogStringLocalizer();

        /// <summary>Where the catalogue's translations come from, as
        /// <see cref="LocalizedString.SearchedLocation"/> gives it.</summary>
        public const string SearchedLocation = "en.mo";

        CatalogStringLocalizer() { }

        /// <summary>The translation of the key <paramref name="name"/>; the key itself, with
        /// <see cref="LocalizedString.ResourceNotFound"/> true, when the catalogue has none.</summary>
        /// <param name="name">The message key.</param>
        public LocalizedString this[string name]
        {
            get
            {
                if (name == null) throw new ArgumentNullException(nameof(name));
                string value = Library.Translate(name, out bool found);
                return new LocalizedString(name, value, !found, SearchedLocation);
            }
        }

        /// <summary>The translation of <paramref name="name"/> as a composite format, filled in with
        /// <paramref name="arguments"/> in the current culture.</summary>
        /// <param name="name">The message key.</param>
        /// <param name="arguments">The values of the format's items.</param>
        public LocalizedString this[string name, params object[] arguments]
        {
            get
            {
                LocalizedString format = this[name];
                string value = string.Format(CultureInfo.CurrentCulture, format.Value, arguments);
                return new LocalizedString(name, value, format.ResourceNotFound, SearchedLocation);
            }
        }

        /// <summary>Every entry of the catalogue, in its order, each with its translation. The
        /// catalogue has no parent culture: <paramref name="includeParentCultures"/> changes nothing.</summary>
        /// <param name="includeParentCultures">Ignored.</param>
        public IEnumerable<LocalizedString> GetAllStrings(bool includeParentCultures)
        {
            foreach (string key in Library.CatalogKeys()) yield return this[key];
        }
    }
}
