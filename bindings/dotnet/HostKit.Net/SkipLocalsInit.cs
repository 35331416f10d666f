// Every stack buffer of the binding is an output: the library or the runtime's transcoder
// writes it before anything of it is read. Leaving them unzeroed spares the clearing of up
// to a kilobyte of stack on every call of the hot path.
using System.Runtime.CompilerServices;

[module: SkipLocalsInit]

#if !NET5_0_OR_GREATER
namespace System.Runtime.CompilerServices
{
    // The compiler honours the attribute by its name; netstandard2.0 does not define it.
    [AttributeUsage(AttributeTargets.Module | AttributeTargets.Class | AttributeTargets.Struct |
                        AttributeTargets.Interface | AttributeTargets.Constructor | AttributeTargets.Method |
                        AttributeTargets.Property | AttributeTargets.Event,
                    Inherited = false)]
    internal sealed class SkipLocalsInitAttribute : Attribute
    {
    }
}
#endif
