# The managed binding's sources, installed into share/hostkit/dotnet/HostKit.Net/ for
# those who compile it into their application. The assembly itself (HostKit.Net.dll)
# is built by the .NET SDK from bindings/dotnet/HostKit.Net/HostKit.Net.csproj; its
# sources use C# features that Mono's mcs lacks.
file(GLOB HOSTKIT_BINDING_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/bindings/dotnet/HostKit.Net/*.cs)
set(HOSTKIT_DOTNET_DIR ${CMAKE_INSTALL_DATADIR}/hostkit/dotnet)
install(FILES ${HOSTKIT_BINDING_SOURCES} DESTINATION ${HOSTKIT_DOTNET_DIR}/HostKit.Net)
