using System;

namespace HostKit
{
    // Loads the native library for the first call that needs it.
    internal static class NativeLibraryLoader
    {
        internal static T Call<T>(Func<T> first)
        {
            return first();
        }
    }
}
