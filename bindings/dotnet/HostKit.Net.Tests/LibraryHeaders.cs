namespace HostKit.Tests
{
    // The first bytes of library files for one machine or another: what the binding reads
    // to tell why a file found cannot be loaded.
    internal static class LibraryHeaders
    {
        internal static readonly byte[] Elf32X86 = Elf(1, 1, 3);
        internal static readonly byte[] Elf64X64 = Elf(2, 1, 62);
        internal static readonly byte[] Elf64Arm64 = Elf(2, 1, 183);
        internal static readonly byte[] Elf32ArmBigEndian = Elf(1, 2, 40);
        internal static readonly byte[] PeX86 = Pe(0x14C);
        internal static readonly byte[] PeX64 = Pe(0x8664);
        internal static readonly byte[] PeArm64 = Pe(0xAA64);

        // An ELF shared object's header: class, byte order, version, type, machine.
        static byte[] Elf(byte elfClass, byte byteOrder, ushort machine)
        {
            var header = new byte[64];
            new byte[] { 0x7F, (byte)'E', (byte)'L', (byte)'F', elfClass, byteOrder, 1 }.CopyTo(header, 0);
            bool big = byteOrder == 2;
            header[big ? 17 : 16] = 3;  // ET_DYN
            header[big ? 19 : 18] = (byte)machine;
            header[big ? 18 : 19] = (byte)(machine >> 8);
            return header;
        }

        // A DOS header whose e_lfanew points past it to "PE\0\0" and the machine.
        static byte[] Pe(ushort machine)
        {
            var header = new byte[0x100];
            header[0] = (byte)'M';
            header[1] = (byte)'Z';
            header[0x3C] = 0x80;
            new byte[] { (byte)'P', (byte)'E', 0, 0, (byte)machine, (byte)(machine >> 8) }.CopyTo(header, 0x80);
            return header;
        }
    }
}
