# HostKit.dll, the managed binding as a library of its own, with its XML documentation
# (HostKit.xml), for the NuGet package and for cmake --install (share/hostkit/dotnet/,
# beside HostKit.cs). Built with Mono's mcs where it is installed; without it the
# binding is installed as source only.
#
# The assembly is compiled against Mono's mscorlib (the 4.x profile): no netstandard
# reference assembly comes with the Debian packages (Mono's netstandard.dll is a facade
# that forwards to mscorlib). An assembly that references mscorlib loads on .NET
# Framework 4.x, on Mono and on .NET (Core), which carries an mscorlib facade.
find_program(HOSTKIT_MCS mcs)

set(HOSTKIT_BINDING_SOURCE ${PROJECT_SOURCE_DIR}/bindings/dotnet/HostKit.cs)
set(HOSTKIT_DOTNET_DIR ${CMAKE_INSTALL_DATADIR}/hostkit/dotnet)
install(FILES ${HOSTKIT_BINDING_SOURCE} DESTINATION ${HOSTKIT_DOTNET_DIR})

if(HOSTKIT_MCS)
  set(assembly_dir ${PROJECT_BINARY_DIR}/dotnet)
  set(HOSTKIT_ASSEMBLY ${assembly_dir}/HostKit.dll)
  set(HOSTKIT_ASSEMBLY_DOC ${assembly_dir}/HostKit.xml)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/AssemblyInfo.cs.in ${assembly_dir}/AssemblyInfo.cs @ONLY)
  # The binding passes buffers to the library by pointer, hence -unsafe.
  add_custom_command(OUTPUT ${HOSTKIT_ASSEMBLY} ${HOSTKIT_ASSEMBLY_DOC}
    COMMAND ${HOSTKIT_MCS} -nologo -warnaserror -target:library -unsafe -optimize+ -out:${HOSTKIT_ASSEMBLY}
      -doc:${HOSTKIT_ASSEMBLY_DOC} ${HOSTKIT_BINDING_SOURCE} ${assembly_dir}/AssemblyInfo.cs
    DEPENDS ${HOSTKIT_BINDING_SOURCE} ${assembly_dir}/AssemblyInfo.cs
    COMMENT "Compiling the .NET binding HostKit.dll"
    VERBATIM)
  add_custom_target(hostkit_dotnet ALL DEPENDS ${HOSTKIT_ASSEMBLY} ${HOSTKIT_ASSEMBLY_DOC})
  install(FILES ${HOSTKIT_ASSEMBLY} ${HOSTKIT_ASSEMBLY_DOC} DESTINATION ${HOSTKIT_DOTNET_DIR})
else()
  message(STATUS "mcs is absent: HostKit.dll is not built, HostKit.cs is installed alone")
endif()
