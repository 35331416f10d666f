# What the package's checks ask of native files and of folders, read from the bytes
# themselves, so that no binutils for a foreign processor is needed.
#
# hostkit_machine_type(FILE VAR): "win-x86", "win-x64" or "linux-x64" after the file's
# header (PE machine 0x14c or 0x8664; ELF64 with machine 0x3e), else "other".
function(hostkit_machine_type file var)
  file(READ ${file} head LIMIT 64 HEX)
  set(type other)
  if(head MATCHES "^4d5a")  # "MZ": the PE header's offset is at 0x3c
    string(SUBSTRING "${head}" 120 8 offset)  # little-endian
    string(REGEX REPLACE "(..)(..)(..)(..)" "0x\\4\\3\\2\\1" offset "${offset}")
    math(EXPR offset "${offset}")
    file(READ ${file} pe OFFSET ${offset} LIMIT 6 HEX)
    if(pe STREQUAL "504500004c01")
      set(type win-x86)
    elseif(pe STREQUAL "504500006486")
      set(type win-x64)
    endif()
  elseif(head MATCHES "^7f454c4602")  # ELF, 64-bit
    string(SUBSTRING "${head}" 36 4 machine)
    if(machine STREQUAL "3e00")
      set(type linux-x64)
    endif()
  endif()
  set(${var} ${type} PARENT_SCOPE)
endfunction()

# hostkit_require_distinct_names(PATHS WHERE): fails when two of PATHS differ only in
# letter case, as they would overwrite each other on a Windows file system.
function(hostkit_require_distinct_names paths where)
  set(seen "")
  foreach(path IN LISTS paths)
    string(TOLOWER "${path}" folded)
    list(FIND seen "${folded}" index)
    if(NOT index EQUAL -1)
      message(FATAL_ERROR "${where}: two names differ only in letter case, one of them ${path}")
    endif()
    list(APPEND seen "${folded}")
  endforeach()
endfunction()

# hostkit_files_below(DIR VAR): every file and folder below DIR, relative to it, sorted.
function(hostkit_files_below dir var)
  file(GLOB_RECURSE found LIST_DIRECTORIES true RELATIVE ${dir} ${dir}/*)
  list(SORT found)
  set(${var} "${found}" PARENT_SCOPE)
endfunction()

# hostkit_check_native_libraries(DIR EXPECTED WHERE): the native libraries of hostkit
# below DIR (hostkit.dll, libhostkit.so, in any letter case) are exactly EXPECTED
# ("path=platform;..."), each of that platform, and no two names below DIR differ only
# in letter case.
function(hostkit_check_native_libraries dir expected where)
  hostkit_files_below(${dir} files)
  hostkit_require_distinct_names("${files}" "${where}")
  set(natives "")
  foreach(file IN LISTS files)
    get_filename_component(name ${file} NAME)
    string(TOLOWER "${name}" name)
    if(name STREQUAL "hostkit.dll" OR name STREQUAL "libhostkit.so")
      hostkit_machine_type(${dir}/${file} platform)
      list(APPEND natives "${file}=${platform}")
    endif()
  endforeach()
  list(SORT expected)
  if(NOT natives STREQUAL expected)
    message(FATAL_ERROR "${where} holds the native libraries\n  ${natives}\nexpected\n  ${expected}\n"
      "files: ${files}")
  endif()
  message(STATUS "${where}: ${natives}")
endfunction()
