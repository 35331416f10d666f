# A packages.config consumer: the package extracted into packages/HostKit.<version>/ as
# NuGet installs it for such a project, the project in packagesConfig/ (a reference to
# the assembly and the import of build/net461/HostKit.targets, as NuGet writes them)
# built with PlatformTarget PLATFORM against .NET Framework's reference assemblies from
# the package folder PACKAGES. Its output must hold exactly the native libraries NATIVE
# ("path=platform;...") and the package's own assembly, no file written over another.
#   cmake -DDOTNET=... -DSOURCE=<this folder> -DPACKAGE=HostKit.<v>.nupkg -DVERSION=...
#         -DPACKAGES=... -DPLATFORM=x86 "-DNATIVE=hostkit.dll=win-x86" -DWORK=... -P packagesConfig.cmake
cmake_minimum_required(VERSION 3.21)
include(${CMAKE_CURRENT_LIST_DIR}/nativeFiles.cmake)

file(GLOB reference_assemblies ${PACKAGES}/microsoft.netframework.referenceassemblies.net48/*/build)
if(NOT reference_assemblies)
  message(FATAL_ERROR "no reference assemblies of .NET Framework 4.8 in ${PACKAGES}")
endif()
list(GET reference_assemblies -1 reference_assemblies)

file(REMOVE_RECURSE ${WORK})
set(package_dir ${WORK}/packages/HostKit.${VERSION})
file(MAKE_DIRECTORY ${package_dir})
file(COPY ${PACKAGE} DESTINATION ${package_dir})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${PACKAGE} WORKING_DIRECTORY ${package_dir}
  RESULT_VARIABLE extracted)
if(NOT extracted EQUAL 0)
  message(FATAL_ERROR "cannot extract ${PACKAGE} (${extracted})")
endif()

# The packages HostKit depends on for .NET Framework (spans: System.Memory and its own
# dependencies), installed beside it as NuGet installs them, from the package folder the
# SDK-style consumers restored.
set(dependencies "System.Memory 4.5.5 net461" "System.Buffers 4.5.1 net461"
  "System.Runtime.CompilerServices.Unsafe 4.5.3 net461" "System.Numerics.Vectors 4.5.0 net46")
set(dependency_references "")
foreach(dependency IN LISTS dependencies)
  string(REPLACE " " ";" dependency "${dependency}")
  list(GET dependency 0 id)
  list(GET dependency 1 version)
  list(GET dependency 2 framework)
  string(TOLOWER ${id} lower)
  if(NOT IS_DIRECTORY ${PACKAGES}/${lower}/${version})
    message(FATAL_ERROR "${id} ${version}, which HostKit needs, is not in ${PACKAGES}")
  endif()
  file(COPY ${PACKAGES}/${lower}/${version}/ DESTINATION ${WORK}/packages/${id}.${version})
  string(APPEND dependency_references "    <Reference Include=\"${id}\">
      <HintPath>..\\packages\\${id}.${version}\\lib\\${framework}\\${id}.dll</HintPath>
    </Reference>\n")
  string(APPEND dependency_packages "  <package id=\"${id}\" version=\"${version}\" targetFramework=\"net48\" />\n")
endforeach()

set(project_dir ${WORK}/App)
configure_file(${SOURCE}/packagesConfig/App.csproj.in ${project_dir}/App.csproj @ONLY)
configure_file(${SOURCE}/packagesConfig/packages.config.in ${project_dir}/packages.config @ONLY)
file(COPY ${SOURCE}/consumer/Program.cs DESTINATION ${project_dir})

execute_process(
  COMMAND ${DOTNET} msbuild ${project_dir}/App.csproj -nologo -p:PlatformTarget=${PLATFORM}
    -p:TargetFrameworkRootPath=${reference_assemblies}/
  RESULT_VARIABLE built OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT built EQUAL 0)
  message(FATAL_ERROR "msbuild of the packages.config project (${PLATFORM}) failed (${built}):\n${log}")
endif()

set(out ${project_dir}/bin)
hostkit_check_native_libraries(${out} "${NATIVE}" "the packages.config project's output (${PLATFORM})")
file(SHA256 ${out}/HostKit.Net.dll copied)
file(SHA256 ${package_dir}/lib/netstandard2.0/HostKit.Net.dll packed)
if(NOT copied STREQUAL packed)
  message(FATAL_ERROR "${out}/HostKit.Net.dll is not the package's assembly")
endif()
