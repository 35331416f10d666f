// What a library file on disk is built for, read from its header: enough to tell a .NET
// developer that the file found is for another bitness or another system.
using System;
using System.IO;

namespace HostKit
{
    internal enum ImageFormat
    {
        Elf,
        PortableExecutable,
    }

    internal readonly struct LibraryImage
    {
        internal LibraryImage(ImageFormat format, Machine? machine)
        {
            Format = format;
            Machine = machine;
        }

        internal ImageFormat Format { get; }

        // Null for a machine this reading does not know.
        internal Machine? Machine { get; }

        // The file's format and machine; null when it is neither an ELF nor a PE file, or
        // cannot be read.
        internal static LibraryImage? Read(string path)
        {
            try {
                var header = new byte[0x40];
                using (var file = new FileStream(path, FileMode.Open, FileAccess.Read, FileShare.ReadWrite)) {
                    if (ReadFully(file, header, header.Length) < 0x14) return null;
                    if (header[0] == 0x7F && header[1] == (byte)'E' && header[2] == (byte)'L' && header[3] == (byte)'F')
                        return new LibraryImage(ImageFormat.Elf, ElfMachine(header));
                    if (header[0] != (byte)'M' || header[1] != (byte)'Z') return null;
                    int peOffset = BitConverter.ToInt32(header, 0x3C);
                    if (peOffset <= 0) return null;
                    var pe = new byte[6];
                    file.Seek(peOffset, SeekOrigin.Begin);
                    if (ReadFully(file, pe, pe.Length) < pe.Length || pe[0] != (byte)'P' || pe[1] != (byte)'E' ||
                        pe[2] != 0 || pe[3] != 0)
                        return null;
                    return new LibraryImage(ImageFormat.PortableExecutable, PeMachine(pe[4] | pe[5] << 8));
                }
            } catch (IOException) {
                return null;
            } catch (UnauthorizedAccessException) {
                return null;
            }
        }

        static int ReadFully(Stream stream, byte[] buffer, int count)
        {
            int total = 0;
            for (int read; total < count && (read = stream.Read(buffer, total, count - total)) > 0;) total += read;
            return total;
        }

        // e_machine, in the byte order e_ident[EI_DATA] gives.
        static Machine? ElfMachine(byte[] header)
        {
            int machine = header[5] == 2 ? header[18] << 8 | header[19] : header[18] | header[19] << 8;
            switch (machine) {
                case 3: return HostKit.Machine.X86;
                case 40: return HostKit.Machine.Arm;
                case 62: return HostKit.Machine.X64;
                case 183: return HostKit.Machine.Arm64;
                default: return null;
            }
        }

        static Machine? PeMachine(int machine)
        {
            switch (machine) {
                case 0x14C: return HostKit.Machine.X86;
                case 0x1C4: return HostKit.Machine.Arm;
                case 0x8664: return HostKit.Machine.X64;
                case 0xAA64: return HostKit.Machine.Arm64;
                default: return null;
            }
        }
    }
}
