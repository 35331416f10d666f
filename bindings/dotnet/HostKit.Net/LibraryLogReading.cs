// Reading the error log while the library holds it open for writing. The library lets
// others read and write the file meanwhile; a reader must let the library go on writing:
// on Windows a reader that allows only reading (File.ReadAllText, FileShare.Read) is
// refused with a sharing violation for as long as the process runs.
using System;
using System.IO;

namespace HostKit
{
    public static partial class Library
    {
        /// <summary>
        /// Opens the error log for reading while the library may be writing to it: with
        /// <see cref="FileShare.ReadWrite"/> (and <see cref="FileShare.Delete"/>), the sharing any reader
        /// of the log needs on Windows, where <c>File.ReadAllText(LogPath)</c> fails with a sharing
        /// violation while the process runs. Neither creates the log nor reads the catalogue.
        /// </summary>
        /// <returns>The log's bytes, narrow text in the system ANSI code page with CR LF line ends.</returns>
        /// <exception cref="FileNotFoundException">No report has been written yet in this process or
        /// an earlier one.</exception>
        /// <exception cref="IOException">The log cannot be opened.</exception>
        public static FileStream OpenLogForReading()
        {
            return new FileStream(LogPath, FileMode.Open, FileAccess.Read, FileShare.ReadWrite | FileShare.Delete);
        }

        /// <summary>
        /// The error log's whole text as it stands, read with the sharing of <see cref="OpenLogForReading"/>
        /// and widened from the system ANSI code page (0). Neither creates the log nor reads the catalogue.
        /// </summary>
        /// <returns>The text, with CR LF line ends.</returns>
        /// <exception cref="FileNotFoundException">No report has been written yet.</exception>
        /// <exception cref="IOException">The log cannot be read.</exception>
        public static string ReadLog()
        {
            using (FileStream log = OpenLogForReading()) {
                var bytes = new MemoryStream();
                log.CopyTo(bytes);
                return ToWide(new ReadOnlySpan<byte>(bytes.GetBuffer(), 0, (int)bytes.Length), AnsiCodePage);
            }
        }
    }
}
