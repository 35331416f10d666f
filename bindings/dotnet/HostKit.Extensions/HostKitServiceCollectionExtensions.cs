using System;
using HostKit;
using HostKit.Extensions;
using Microsoft.Extensions.DependencyInjection.Extensions;
using Microsoft.Extensions.Localization;
using Microsoft.Extensions.Logging;

namespace Microsoft.Extensions.DependencyInjection
{
    /// <summary>Registers the hostkit adapters with a service collection or a logging builder.</summary>
    public static class HostKitServiceCollectionExtensions
    {
        /// <summary>Registers <see cref="CatalogStringLocalizerFactory"/> as the
        /// <see cref="IStringLocalizerFactory"/>, and <see cref="IStringLocalizer{T}"/> over it.</summary>
        /// <param name="services">The services.</param>
        /// <param name="catalogFolder">The catalogue's folder (<see cref="Library.SetCatalogFolder"/>),
        /// named now; <see langword="null"/> leaves it as it is (the current directory at the first
        /// lookup, unless the application named one). <see cref="AppContext.BaseDirectory"/> finds
        /// "en.mo" beside the application.
        /// Once the catalogue has been read (a second host in the same process, an earlier translation or
        /// report), the folder is no longer named and the catalogue stays the one read.</param>
        /// <returns><paramref name="services"/>.</returns>
        public static IServiceCollection AddHostKitLocalization(this IServiceCollection services, string? catalogFolder = null)
        {
            if (services == null) throw new ArgumentNullException(nameof(services));
            if (catalogFolder != null) Library.SetCatalogFolder(catalogFolder);
            services.TryAddSingleton<IStringLocalizerFactory, CatalogStringLocalizerFactory>();
            services.TryAddTransient(typeof(IStringLocalizer<>), typeof(StringLocalizer<>));
            return services;
        }

        /// <summary>Adds <see cref="ErrorLogLoggerProvider"/>: entries go to the library's error log.</summary>
        /// <param name="builder">The logging builder.</param>
        /// <returns><paramref name="builder"/>.</returns>
        public static ILoggingBuilder AddHostKitErrorLog(this ILoggingBuilder builder)
        {
            if (builder == null) throw new ArgumentNullException(nameof(builder));
            builder.Services.TryAddEnumerable(ServiceDescriptor.Singleton<ILoggerProvider, ErrorLogLoggerProvider>());
            return builder;
        }
    }
}
