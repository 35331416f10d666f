using System;
using Microsoft.Extensions.Logging;

namespace HostKit.Extensions
{
    /// <summary>An <see cref="ILoggerProvider"/> whose loggers write each entry to the library's error
    /// log as one report: "[Level] Category: message", and the exception on the lines after it.</summary>
    /// <remarks>Creating the provider or a logger touches no library; the first entry written obtains
    /// the library's entry object, which reads the catalogue (the log's header is translated).</remarks>
    public sealed class ErrorLogLoggerProvider : ILoggerProvider
    {
        /// <inheritdoc />
        public ILogger CreateLogger(string categoryName)
        {
            return new ErrorLogLogger(categoryName ?? "");
        }

        /// <summary>Nothing to release: the error log belongs to the process.</summary>
        public void Dispose() { }

        sealed class ErrorLogLogger : ILogger
        {
            readonly string category;

            internal ErrorLogLogger(string category)
            {
                this.category = category;
            }

            public IDisposable? BeginScope<TState>(TState state) where TState : notnull => null;

            public bool IsEnabled(LogLevel logLevel) => logLevel != LogLevel.None;

            public void Log<TState>(LogLevel logLevel, EventId eventId, TState state, Exception? exception,
                                    Func<TState, Exception?, string> formatter)
            {
                if (!IsEnabled(logLevel)) return;
                string message = formatter(state, exception);
                string report = "[" + logLevel + "] " + category + ": " + message;
                if (exception != null) report += "\r\n" + exception;
                Library.LogLine(report);
            }
        }
    }
}
