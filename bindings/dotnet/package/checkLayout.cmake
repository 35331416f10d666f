# The packages as dotnet pack made them: HostKit.<version>.nupkg holds exactly ENTRIES,
# no two of them differing only in letter case; each native library in it is, byte for
# byte, the file its release workflow tested (NATIVE: "entry=tested file;..."), of its
# entry's platform; the nuspec gives the version, the license expression, the readme,
# the release notes of the package's RELEASE-NOTES.md and the commit of SOURCE_DIR; the .snupkg holds a
# portable PDB of each assembly.
#   cmake -DPACKAGE=HostKit.<v>.nupkg -DSYMBOLS=HostKit.<v>.snupkg -DENTRIES=a;b
#         -DSYMBOL_ENTRIES=a;b -DNATIVE=... -DVERSION=... -DSOURCE_DIR=... -DWORK_DIR=...
#         [-DREPOSITORY_URL=<the URL the nuspec must give>] -P checkLayout.cmake
cmake_minimum_required(VERSION 3.21)
include(${CMAKE_CURRENT_LIST_DIR}/nativeFiles.cmake)

# Extracts a package into folder and lists its entries, less the parts of the packaging
# convention that every package has.
function(extract package folder entries_var)
  file(REMOVE_RECURSE ${folder})
  file(MAKE_DIRECTORY ${folder})
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${package} WORKING_DIRECTORY ${folder}
    RESULT_VARIABLE extracted)
  if(NOT extracted EQUAL 0)
    message(FATAL_ERROR "cannot extract ${package} (${extracted})")
  endif()
  file(GLOB_RECURSE entries RELATIVE ${folder} ${folder}/*)
  list(FILTER entries EXCLUDE REGEX "^(_rels/|package/services/|\\[Content_Types\\]\\.xml$)")
  list(SORT entries)
  set(${entries_var} "${entries}" PARENT_SCOPE)
endfunction()

function(require_entries package entries expected)
  list(SORT expected)
  if(NOT entries STREQUAL expected)
    message(FATAL_ERROR "${package} holds\n  ${entries}\nexpected\n  ${expected}")
  endif()
  hostkit_require_distinct_names("${entries}" ${package})
endfunction()

set(contents ${WORK_DIR}/nupkg)
extract(${PACKAGE} ${contents} entries)
require_entries(${PACKAGE} "${entries}" "${ENTRIES}")

foreach(pair IN LISTS NATIVE)
  string(REGEX REPLACE "=.*" "" entry "${pair}")
  string(REGEX REPLACE "^[^=]*=" "" tested "${pair}")
  file(SHA256 ${contents}/${entry} packed_hash)
  file(SHA256 ${tested} tested_hash)
  if(NOT packed_hash STREQUAL tested_hash)
    message(FATAL_ERROR "${entry} is not the tested ${tested}")
  endif()
  string(REGEX MATCH "^runtimes/[^/]+" platform "${entry}")
  string(REPLACE "runtimes/" "" platform "${platform}")
  hostkit_machine_type(${contents}/${entry} machine)
  if(NOT machine STREQUAL platform)
    message(FATAL_ERROR "${entry} is a library for ${machine}")
  endif()
endforeach()

file(READ ${contents}/HostKit.nuspec nuspec)
execute_process(COMMAND git -C ${SOURCE_DIR} rev-parse HEAD
  OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE found ERROR_QUIET)
if(NOT found EQUAL 0)
  set(commit "[0-9a-f]+")
endif()
# The first line of this version's entry in the package's release notes.
file(READ ${SOURCE_DIR}/bindings/dotnet/package/RELEASE-NOTES.md changelog)
string(REPLACE "." "\\." version_pattern "${VERSION}")
string(REGEX MATCH "\n## ${version_pattern}[ \t]*\n+[^\n]+" notes "${changelog}")
string(REGEX REPLACE "^\n## [^\n]*\n+" "" notes "${notes}")
foreach(pattern
    "<id>HostKit</id>"
    "<version>${version_pattern}</version>"
    "<license type=\"expression\">MIT</license>"
    "<readme>README\\.md</readme>"
    "<tags>[^<]*gettext[^<]*</tags>"
    "<repository type=\"git\"[^>]* commit=\"${commit}\"")
  if(NOT nuspec MATCHES "${pattern}")
    message(FATAL_ERROR "the nuspec lacks ${pattern}:\n${nuspec}")
  endif()
endforeach()
if(REPOSITORY_URL)
  string(FIND "${nuspec}" "<repository type=\"git\" url=\"${REPOSITORY_URL}\"" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the nuspec does not name the repository ${REPOSITORY_URL}:\n${nuspec}")
  endif()
endif()
string(FIND "${nuspec}" "<releaseNotes>${notes}" at)
if(notes STREQUAL "" OR at EQUAL -1)
  message(FATAL_ERROR "the nuspec's release notes are not the entry of ${VERSION} in RELEASE-NOTES.md:\n${nuspec}")
endif()

set(symbols ${WORK_DIR}/snupkg)
extract(${SYMBOLS} ${symbols} symbol_entries)
require_entries(${SYMBOLS} "${symbol_entries}" "${SYMBOL_ENTRIES}")
foreach(entry IN LISTS symbol_entries)
  if(entry MATCHES "\\.pdb$")
    file(READ ${symbols}/${entry} magic LIMIT 4 HEX)
    if(NOT magic STREQUAL "42534a42")  # "BSJB", the metadata signature a portable PDB starts with
      message(FATAL_ERROR "${entry} in ${SYMBOLS} is not a portable PDB")
    endif()
  endif()
endforeach()
message(STATUS "${PACKAGE}: ${entries}")
