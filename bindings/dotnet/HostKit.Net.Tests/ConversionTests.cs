using Xunit;

namespace HostKit.Tests
{
    public class ConversionTests
    {
        [Fact]
        public void WidensWindows1252()
        {
            Assert.Equal("\u20acA", Library.ToWide(new byte[] { 0x80, 0x41 }, 1252));
        }
    }
}
