using System;
using Microsoft.Extensions.Localization;

namespace HostKit.Extensions
{
    /// <summary>Makes string localizers over the library's catalogue: one catalogue serves every
    /// resource source, so every call answers <see cref="CatalogStringLocalizer.Instance"/>.</summary>
    public sealed class CatalogStringLocalizerFactory : IStringLocalizerFactory
    {
        /// <inheritdoc />
        public IStringLocalizer Create(Type resourceSource)
        {
            if (resourceSource == null) throw new ArgumentNullException(nameof(resourceSource));
            return CatalogStringLocalizer.Instance;
        }

        /// <inheritdoc />
        public IStringLocalizer Create(string baseName, string location)
        {
            return CatalogStringLocalizer.Instance;
        }
    }
}
