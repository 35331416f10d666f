# A consumer of the package: installs HostKit from the folder feed FEED with nuget,
# compiles App.cs against the installed assembly with mcs, and runs it under Mono with
# the package's linux-x64 native library, in a directory that holds the sample
# catalogue en.mo, translating keys of it.
#   cmake -DNUGET=... -DMCS=... -DMONO=... -DFEED=... -DVERSION=... -DSOURCE=App.cs
#         -DWORK_DIR=<holds en.mo> -P runConsumer.cmake
set(packages ${WORK_DIR}/packages)
file(REMOVE_RECURSE ${packages} ${WORK_DIR}/App.exe ${WORK_DIR}/HostKit.dll)
# A configuration of our own, so that no user or machine setting adds another source.
file(WRITE ${WORK_DIR}/NuGet.Config "<?xml version=\"1.0\" encoding=\"utf-8\"?>
<configuration><packageSources><clear /></packageSources></configuration>\n")
execute_process(
  COMMAND ${NUGET} install HostKit -Version ${VERSION} -Source ${FEED} -OutputDirectory ${packages}
    -ConfigFile ${WORK_DIR}/NuGet.Config -NonInteractive -NoCache
  RESULT_VARIABLE installed)
if(NOT installed EQUAL 0)
  message(FATAL_ERROR "nuget install HostKit ${VERSION} from ${FEED} failed (${installed})")
endif()
set(package ${packages}/HostKit.${VERSION})

# The assembly goes beside the program, as a build copies a reference.
file(COPY ${package}/lib/netstandard2.0/HostKit.dll DESTINATION ${WORK_DIR})
execute_process(COMMAND ${MCS} -nologo -warnaserror -target:exe -r:${WORK_DIR}/HostKit.dll
    -out:${WORK_DIR}/App.exe ${SOURCE}
  RESULT_VARIABLE compiled)
if(NOT compiled EQUAL 0)
  message(FATAL_ERROR "mcs App.cs -r:HostKit.dll failed (${compiled})")
endif()

execute_process(
  COMMAND ${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${package}/runtimes/linux-x64/native TMPDIR=${WORK_DIR}
    ${MONO} ${WORK_DIR}/App.exe m|Open b|Open Resume About "Not in the catalogue"
  WORKING_DIRECTORY ${WORK_DIR}
  RESULT_VARIABLE ran
  OUTPUT_VARIABLE output
  ERROR_VARIABLE errors)
if(NOT ran EQUAL 0)
  message(FATAL_ERROR "App.exe failed (${ran}):\n${output}${errors}")
endif()
# U+2026 HORIZONTAL ELLIPSIS, U+00E9 LATIN SMALL LETTER E WITH ACUTE, U+00A9 COPYRIGHT
# SIGN and U+00EF LATIN SMALL LETTER I WITH DIAERESIS, in UTF-8.
string(ASCII 226 128 166 ellipsis)
string(ASCII 195 169 e_acute)
string(ASCII 194 169 copyright)
string(ASCII 195 175 i_diaeresis)
set(expected "HostKit ${VERSION}.0
Open${ellipsis}
Open${ellipsis}
R${e_acute}sum${e_acute}
${copyright} hostkit, na${i_diaeresis}ve but thorough
Not in the catalogue
")
if(NOT output STREQUAL expected)
  message(FATAL_ERROR "App.exe wrote\n${output}\nexpected\n${expected}")
endif()
message(STATUS "App.exe with HostKit ${VERSION} from the package:\n${output}")
