using System;
using System.IO;
using HostKit.Extensions;
using Microsoft.Extensions.DependencyInjection;
using Microsoft.Extensions.Hosting;
using Microsoft.Extensions.Logging;

namespace HostKit.Tests
{
    // Child-process scenarios of the adapters under the generic host, as an application
    // builds it; in a method of their own, so that only these load the hosting assemblies.
    internal static class HostedScenarios
    {
        // Logs at several levels under the host's default filter (Information and up),
        // with an exception on one, then prints the log's path.
        internal static void Log(TextWriter output)
        {
            using (IHost host = new HostBuilder().ConfigureLogging(logging => logging.AddHostKitErrorLog()).Build()) {
                ILogger logger = host.Services.GetRequiredService<ILoggerFactory>().CreateLogger("Sample.Category");
                logger.LogDebug("not written");
                logger.LogInformation("started {Count} jobs", 3);
                logger.LogError(new InvalidOperationException("disk full"), "saving failed");
            }
            output.WriteLine(Library.LogPath);
        }
    }
}
