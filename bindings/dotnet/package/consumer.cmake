# One consumer of the package: the program in consumer/ is copied into WORK, restored
# from the folder feed FEED (and the registry the machine's NuGet configuration names)
# into the package folder PACKAGES, built or published, and its output folder checked:
# the native libraries in it are exactly NATIVE ("path=platform;..."), each of that
# platform, and no two names differ only in letter case. With RUN, the program then
# runs in a folder that holds the catalogue CATALOG as en.mo: it must translate, convert
# and name its log as expected for a BITS-bit process, and leave a log that holds its
# line and ends in -eof-.
#   cmake -DDOTNET=... -DSOURCE=consumer -DWORK=... -DFEED=... -DPACKAGES=... -DVERSION=...
#         -DVERB=build|publish "-DARGS=-f;net48;..." "-DNATIVE=hostkit.dll=win-x86" [-DWARNING=text]
#         [-DRUN=dotnet|mono|wine -DRUNNER=<dotnet, mono or wine-run.sh> -DPROGRAM=App.dll
#          -DCATALOG=en.mo -DBITS=64 -DWINEPREFIX=... [-DBREAK=missing|wrong]] -P consumer.cmake
# With BREAK (a Windows program under wine), the program's hostkit.dll is taken away
# before the run, or replaced by the one of the other bitness: the first call must raise
# DllNotFoundException or BadImageFormatException naming the library, the process's
# bitness and where it looked; the program then puts the right file back, and every
# later call must work.
cmake_minimum_required(VERSION 3.21)
include(${CMAKE_CURRENT_LIST_DIR}/nativeFiles.cmake)

set(project_dir ${WORK}/src)
set(out ${WORK}/out)
file(REMOVE_RECURSE ${WORK})
file(COPY ${SOURCE}/App.csproj ${SOURCE}/Program.cs ${SOURCE}/Middle DESTINATION ${project_dir})
# A configuration of the program's own: the feed beside the machine's sources, and a
# package folder in the build tree, where no earlier HostKit of the same version lingers.
file(WRITE ${project_dir}/NuGet.Config "<?xml version=\"1.0\" encoding=\"utf-8\"?>
<configuration>
  <config><add key=\"globalPackagesFolder\" value=\"${PACKAGES}\" /></config>
  <packageSources><add key=\"hostkit\" value=\"${FEED}\" /></packageSources>
</configuration>\n")

string(REPLACE ";" " " command "dotnet ${VERB} ${ARGS}")
execute_process(
  COMMAND ${DOTNET} ${VERB} ${project_dir}/App.csproj --configuration Release --nologo
    --output ${out} -p:HostKitVersion=${VERSION} ${ARGS}
  RESULT_VARIABLE built OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT built EQUAL 0)
  message(FATAL_ERROR "${command} failed (${built}):\n${log}")
endif()

hostkit_check_native_libraries(${out} "${NATIVE}" "the output of ${command}")

# The package's warning: present where WARNING names it, and no HOSTKIT warning elsewhere.
if(WARNING)
  string(FIND "${log}" "${WARNING}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${command} did not warn \"${WARNING}\":\n${log}")
  endif()
elseif(log MATCHES "HOSTKIT[0-9]+")
  message(FATAL_ERROR "${command} warned where the package serves the platform:\n${log}")
endif()

if(NOT RUN)
  return()
endif()

# The program runs where its catalogue is, with a temporary folder of its own on Linux;
# under wine the log goes to the prefix's temporary folder, emptied of earlier logs.
set(run_dir ${WORK}/run)
file(MAKE_DIRECTORY ${run_dir})
file(COPY_FILE ${CATALOG} ${run_dir}/en.mo)
set(environment TMPDIR=${run_dir})
if(RUN STREQUAL "dotnet")
  set(runner ${RUNNER})
elseif(RUN STREQUAL "mono")
  # Mono on Linux loads libhostkit.so by the library path. Debian's Mono lacks the
  # netstandard facade that .NET Framework 4.7.1 and later carry, so the program gets
  # the one the SDK gives programs for earlier versions of .NET Framework.
  set(runner ${RUNNER})
  list(APPEND environment LD_LIBRARY_PATH=${PACKAGES}/hostkit/${VERSION}/runtimes/linux-x64/native)
  get_filename_component(dotnet_dir ${DOTNET} REALPATH)
  get_filename_component(dotnet_dir ${dotnet_dir} DIRECTORY)
  execute_process(COMMAND ${DOTNET} --version OUTPUT_VARIABLE sdk_version OUTPUT_STRIP_TRAILING_WHITESPACE)
  file(COPY ${dotnet_dir}/sdk/${sdk_version}/Microsoft/Microsoft.NET.Build.Extensions/net461/lib/netstandard.dll
    DESTINATION ${out})
elseif(RUN STREQUAL "wine")
  # The prefix was made without mscoree; the runtime needs wine's own to load its
  # assemblies (wine takes its builtin one by default).
  set(runner sh ${RUNNER})
  list(APPEND environment WINEPREFIX=${WINEPREFIX} WINEDEBUG=-all WINEDLLOVERRIDES=mshtml= LC_ALL=C.UTF-8)
  file(GLOB_RECURSE old_logs ${WINEPREFIX}/drive_c/users/*/errors.txt)
  if(old_logs)
    file(REMOVE ${old_logs})
  endif()
endif()
set(arguments "")
set(first_call "")
if(BREAK)
  set(right ${WORK}/right)
  file(MAKE_DIRECTORY ${right})
  file(RENAME ${out}/hostkit.dll ${right}/hostkit.dll)
  if(BREAK STREQUAL "wrong")
    if(BITS EQUAL 64)
      set(other win-x86)
    else()
      set(other win-x64)
    endif()
    file(COPY_FILE ${PACKAGES}/hostkit/${VERSION}/runtimes/${other}/native/hostkit.dll ${out}/hostkit.dll)
    set(exception BadImageFormatException)
  else()
    set(exception DllNotFoundException)
  endif()
  string(REPLACE "/" "\\" windows_right "Z:${right}")
  set(arguments --repair-from ${windows_right})
  set(first_call "first call: ${exception}: The native library hostkit [^\n]*${BITS}-bit[^\n]* Looked in: [^\n]*\n")
endif()
set(keys "m|Open" "b|Open" Resume About "Not in the catalogue")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env ${environment} ${runner} ${out}/${PROGRAM} ${arguments} ${keys}
  WORKING_DIRECTORY ${run_dir}
  RESULT_VARIABLE ran OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT ran EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} failed (${ran}):\n${output}${errors}")
endif()

# The log's path is the last line; under wine a Windows path of the prefix's drives.
string(REGEX MATCH "[^\n]+\n$" log_path "${output}")
string(STRIP "${log_path}" log_path)
set(log_file ${log_path})
if(RUN STREQUAL "wine")
  string(REPLACE "\\" "/" log_file "${log_file}")
  string(REGEX REPLACE "^[Cc]:/" "${WINEPREFIX}/drive_c/" log_file "${log_file}")
  string(REGEX REPLACE "^[Zz]:/" "/" log_file "${log_file}")
elseif(NOT log_path STREQUAL "${run_dir}/errors.txt")
  message(FATAL_ERROR "${PROGRAM} names its log ${log_path}, not ${run_dir}/errors.txt")
endif()

# U+2026 HORIZONTAL ELLIPSIS, U+00E9 LATIN SMALL LETTER E WITH ACUTE, U+00A9 COPYRIGHT
# SIGN and U+00EF LATIN SMALL LETTER I WITH DIAERESIS, in UTF-8.
string(ASCII 226 128 166 ellipsis)
string(ASCII 195 169 e_acute)
string(ASCII 194 169 copyright)
string(ASCII 195 175 i_diaeresis)
string(REGEX MATCH "^[0-9]+\\.[0-9]+\\.[0-9]+" numeric_version "${VERSION}")
set(expected "HostKit.Net ${numeric_version}.0
${BITS}-bit
Open${ellipsis}
Open${ellipsis}
R${e_acute}sum${e_acute}
${copyright} hostkit, na${i_diaeresis}ve but thorough
Not in the catalogue
1252 52e973756de9 R${e_acute}sum${e_acute}
65001 52c3a973756dc3a9 R${e_acute}sum${e_acute}
the log reads while held
${log_path}
")
set(rest "${output}")
if(first_call)
  string(REGEX MATCH "^${first_call}" said "${output}")
  if(NOT said)
    message(FATAL_ERROR "${PROGRAM}'s first call should have raised ${exception} naming the library, "
      "the process's bitness and the folders it looked in:\n${output}${errors}")
  endif()
  string(LENGTH "${said}" length)
  string(SUBSTRING "${output}" ${length} -1 rest)
endif()
if(NOT rest STREQUAL expected)
  message(FATAL_ERROR "${PROGRAM} wrote\n${output}\nexpected\n${first_call}${expected}${errors}")
endif()

if(NOT EXISTS "${log_file}")
  message(FATAL_ERROR "${PROGRAM} left no log at ${log_file}")
endif()
file(STRINGS "${log_file}" log_lines)
list(GET log_lines -1 last_line)
string(STRIP "${last_line}" last_line)
if(NOT log_lines MATCHES "consumer: the package works" OR NOT last_line STREQUAL "-eof-")
  message(FATAL_ERROR "the log ${log_file} should hold the program's line and end in -eof-:\n${log_lines}")
endif()
message(STATUS "${PROGRAM} (${BITS}-bit) with HostKit ${VERSION}:\n${output}")
