// The hosting model over hostkit: the catalogue en.mo beside the program (whatever the
// current directory), IStringLocalizer<T> for the texts, ILogger for the error log.
using HostKit;
using Microsoft.Extensions.DependencyInjection;
using Microsoft.Extensions.Hosting;
using Microsoft.Extensions.Localization;
using Microsoft.Extensions.Logging;

HostApplicationBuilder builder = Host.CreateApplicationBuilder(args);
builder.Services.AddHostKitLocalization(AppContext.BaseDirectory);
builder.Logging.ClearProviders();
builder.Logging.AddHostKitErrorLog();
using IHost host = builder.Build();

var text = host.Services.GetRequiredService<IStringLocalizer<Program>>();
var logger = host.Services.GetRequiredService<ILogger<Program>>();
foreach (string name in new[] { "m|Open", "Not in the catalogue" }) {
    LocalizedString localized = text[name];
    Console.WriteLine(localized.Value + (localized.ResourceNotFound ? " (not found)" : ""));
}
Console.WriteLine(text.GetAllStrings(true).Count() + " entries");
logger.LogWarning("the sample ran");
Console.WriteLine(Library.LogPath);
