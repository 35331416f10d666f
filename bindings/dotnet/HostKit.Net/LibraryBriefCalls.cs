// The conversions' native calls. On .NET 8 and later a short text in a code page the library
// has already converted in this process is converted without the runtime's GC transition
// (SuppressGCTransition), which costs about as much as the conversion of a short text itself.
// Such a call must end quickly, block on nothing and call nothing of the runtime:
// - short: at most BriefCallElements elements of source, a fraction of a microsecond;
// - set up: the first conversion in a code page may load the system's converter (an NLS
//   file mapped or a DLL loaded on Windows, a converter module opened elsewhere), so it is
//   an ordinary call, and so is every call in a code page that has given no text yet (one
//   the library refuses is looked up again each time);
// - the library's conversions take no lock that a caller holds while it waits for the
//   runtime, and never call back.
using System.Runtime.CompilerServices;
using System.Threading;
using static HostKit.NativeMethods;

namespace HostKit
{
    public static unsafe partial class Library
    {
#if NET8_0_OR_GREATER
        const int BriefCallElements = 512;

        // One bit for each code page below 65536 that an ordinary call has converted text in.
        static readonly int[] setUpCodePages = new int[65536 / 32];

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        internal static bool CallsBriefly(uint codePage, nuint sourceLength)
        {
            return codePage < 65536 && sourceLength <= BriefCallElements &&
                   (Volatile.Read(ref setUpCodePages[codePage >> 5]) & (1 << (int)(codePage & 31))) != 0;
        }

        static void NoteSetUp(uint codePage, nuint answer)
        {
            if (answer == 0 || codePage >= 65536) return;
            int bit = 1 << (int)(codePage & 31);
            if ((Volatile.Read(ref setUpCodePages[codePage >> 5]) & bit) == 0)
                Interlocked.Or(ref setUpCodePages[codePage >> 5], bit);
        }
#endif

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        static nuint WidenCall(byte* text, nuint length, uint codePage, char* output, nuint capacity)
        {
#if NET8_0_OR_GREATER
            if (CallsBriefly(codePage, length)) return hostkit_to_wide_brief(text, length, codePage, output, capacity);
            return WidenOrdinarily(text, length, codePage, output, capacity);
#else
            return hostkit_to_wide(text, length, codePage, output, capacity);
#endif
        }

#if NET8_0_OR_GREATER
        // Apart, as a method that makes an ordinary native call sets up the call's frame on
        // entry, which the brief call does not need.
        [MethodImpl(MethodImplOptions.NoInlining)]
        static nuint WidenOrdinarily(byte* text, nuint length, uint codePage, char* output, nuint capacity)
        {
            nuint answer = hostkit_to_wide(text, length, codePage, output, capacity);
            NoteSetUp(codePage, answer);
            return answer;
        }
#endif

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        static nuint NarrowCall(char* text, nuint length, uint codePage, byte* output, nuint capacity)
        {
#if NET8_0_OR_GREATER
            if (CallsBriefly(codePage, length)) return hostkit_to_narrow_brief(text, length, codePage, output, capacity);
            return NarrowOrdinarily(text, length, codePage, output, capacity);
#else
            return hostkit_to_narrow(text, length, codePage, output, capacity);
#endif
        }

#if NET8_0_OR_GREATER
        // Apart, as a method that makes an ordinary native call sets up the call's frame on
        // entry, which the brief call does not need.
        [MethodImpl(MethodImplOptions.NoInlining)]
        static nuint NarrowOrdinarily(char* text, nuint length, uint codePage, byte* output, nuint capacity)
        {
            nuint answer = hostkit_to_narrow(text, length, codePage, output, capacity);
            NoteSetUp(codePage, answer);
            return answer;
        }
#endif
    }
}
