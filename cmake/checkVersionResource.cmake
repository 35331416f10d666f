# cmake -DLIBRARY=<hostkit.dll> -DSTRINGS=<strings> -DVERSION=... -DDESCRIPTION=...
#       -DCOPYRIGHT=... -P checkVersionResource.cmake
#
# Fails unless the DLL's version resource names the product and carries this build's
# version, description and copyright, as Explorer shows them. The resource holds each
# value as UTF-16 text after its key, which "strings -el" lists one per line.
execute_process(COMMAND "${STRINGS}" -a -el "${LIBRARY}" OUTPUT_VARIABLE listing RESULT_VARIABLE listed)
if(NOT listed EQUAL 0)
  message(FATAL_ERROR "${STRINGS} failed on ${LIBRARY} (${listed})")
endif()
foreach(pair
    "ProductName=hostkit"
    "ProductVersion=${VERSION}"
    "FileVersion=${VERSION}"
    "FileDescription=${DESCRIPTION}"
    "LegalCopyright=${COPYRIGHT}"
    "OriginalFilename=hostkit.dll")
  string(REGEX REPLACE "=.*" "" key "${pair}")
  string(REGEX REPLACE "^[^=]*=" "" value "${pair}")
  string(FIND "${listing}" "\n${key}\n${value}\n" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "the version resource of ${LIBRARY} lacks ${key} \"${value}\":\n${listing}")
  endif()
endforeach()
message(STATUS "${LIBRARY}: version resource of hostkit ${VERSION}")
