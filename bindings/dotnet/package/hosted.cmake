# The hosted sample (hosted/) from the folder feed: restored into PACKAGES, built, and run
# from a current directory without a catalogue, CATALOG lying beside the program as en.mo.
# It must find its translations there, tell a miss, list the catalogue and log through
# ILogger into the error log.
#   cmake -DDOTNET=... -DSOURCE=hosted -DWORK=... -DFEED=... -DPACKAGES=... -DVERSION=...
#         -DCATALOG=en.mo -P hosted.cmake
cmake_minimum_required(VERSION 3.21)

set(project_dir ${WORK}/src)
set(out ${WORK}/out)
set(run_dir ${WORK}/run)
file(REMOVE_RECURSE ${WORK})
file(COPY ${SOURCE}/Hosted.csproj ${SOURCE}/Program.cs DESTINATION ${project_dir})
file(COPY_FILE ${CATALOG} ${project_dir}/en.mo)
file(WRITE ${project_dir}/NuGet.Config "<?xml version=\"1.0\" encoding=\"utf-8\"?>
<configuration>
  <config><add key=\"globalPackagesFolder\" value=\"${PACKAGES}\" /></config>
  <packageSources><add key=\"hostkit\" value=\"${FEED}\" /></packageSources>
</configuration>\n")
execute_process(
  COMMAND ${DOTNET} build ${project_dir}/Hosted.csproj --configuration Release --nologo --output ${out}
    -p:HostKitVersion=${VERSION}
  RESULT_VARIABLE built OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT built EQUAL 0)
  message(FATAL_ERROR "dotnet build of the hosted sample failed (${built}):\n${log}")
endif()

file(MAKE_DIRECTORY ${run_dir})
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env TMPDIR=${run_dir} DOTNET_CLI_TELEMETRY_OPTOUT=1 ${DOTNET} ${out}/Hosted.dll
  WORKING_DIRECTORY ${run_dir}
  RESULT_VARIABLE ran OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT ran EQUAL 0)
  message(FATAL_ERROR "the hosted sample failed (${ran}):\n${output}${errors}")
endif()
string(ASCII 226 128 166 ellipsis)  # U+2026 HORIZONTAL ELLIPSIS in UTF-8
string(REGEX MATCH "^Open${ellipsis}\nNot in the catalogue \\(not found\\)\n[1-9][0-9]* entries\n([^\n]+)\n$" matched "${output}")
if(NOT matched)
  message(FATAL_ERROR "the hosted sample wrote\n${output}${errors}")
endif()
set(log_file ${CMAKE_MATCH_1})
file(STRINGS ${log_file} log_lines)
list(TRANSFORM log_lines STRIP)
list(LENGTH log_lines count)
if(count LESS 2)
  message(FATAL_ERROR "the log ${log_file} is too short:\n${log_lines}")
endif()
math(EXPR from "${count} - 2")
list(SUBLIST log_lines ${from} 2 last)
if(NOT last STREQUAL "[Warning] Program: the sample ran;-eof-")
  message(FATAL_ERROR "the log ${log_file} should end in the sample's report and -eof-:\n${log_lines}")
endif()
message(STATUS "the hosted sample translated from beside the program and logged")
