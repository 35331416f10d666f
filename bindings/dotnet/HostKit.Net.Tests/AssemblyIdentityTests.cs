using System;
using System.Linq;
using System.Reflection;
using Xunit;

namespace HostKit.Tests
{
    // What a .NET Framework application that is itself signed, or a language outside C#,
    // needs of the binding's assembly.
    public class AssemblyIdentityTests
    {
        static readonly Assembly Binding = typeof(Library).Assembly;

        [Fact]
        public void IsStrongNamed()
        {
            byte[]? token = Binding.GetName().GetPublicKeyToken();
            Assert.NotNull(token);
            Assert.Equal(8, token!.Length);
        }

        [Fact]
        public void IsClsCompliant()
        {
            var compliance = Binding.GetCustomAttribute<CLSCompliantAttribute>();
            Assert.True(compliance != null && compliance.IsCompliant);
        }

        // Metadata with an empty value (a repository URL where the build had no remote) tells a
        // reader nothing and is left out.
        [Fact]
        public void CarriesNoEmptyMetadata()
        {
            var empty = Binding.GetCustomAttributes<AssemblyMetadataAttribute>()
                               .Where(m => string.IsNullOrEmpty(m.Value)).Select(m => m.Key);
            Assert.Empty(empty);
        }
    }
}
