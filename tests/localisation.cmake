# Localisation tests. Their catalogues are made from the .po files in catalogs/ by the
# real msgfmt at build time, in both byte orders, with and without a hashing table, so
# the Linux and the wine runs read the same files. Each test executable runs in a
# working directory of its own under localisation/, beside the built catalogs/.
find_program(HOSTKIT_MSGFMT msgfmt REQUIRED)

set(HOSTKIT_LOCALISATION_DIR ${CMAKE_CURRENT_BINARY_DIR}/localisation)
set(HOSTKIT_CATALOG_DIR ${HOSTKIT_LOCALISATION_DIR}/catalogs)

# catalogs/NAME.mo (little-endian), NAME-be.mo, NAME-nohash.mo and NAME-be-nohash.mo.
set(hostkit_test_catalogs)
foreach(name en ja ko zh)
  set(source ${CMAKE_CURRENT_SOURCE_DIR}/catalogs/${name}.po)
  foreach(variant "" "-be" "-nohash" "-be-nohash")
    set(flags --endianness=little)
    if(variant MATCHES "be")
      set(flags --endianness=big)
    endif()
    if(variant MATCHES "nohash")
      list(APPEND flags --no-hash)
    endif()
    set(output ${HOSTKIT_CATALOG_DIR}/${name}${variant}.mo)
    add_custom_command(OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${HOSTKIT_CATALOG_DIR}
      COMMAND ${HOSTKIT_MSGFMT} ${flags} -o ${output} ${source}
      DEPENDS ${source}
      COMMENT "msgfmt ${flags} ${name}.po"
      VERBATIM)
    list(APPEND hostkit_test_catalogs ${output})
  endforeach()
endforeach()
add_custom_target(hostkit_test_catalogs ALL DEPENDS ${hostkit_test_catalogs})

# hostkit_add_test_in(NAME DIRECTORY [SLOW FILTER] SOURCES...): hostkit_add_test, run in DIRECTORY
# (made at configure time) instead of the tests' binary directory.
function(hostkit_add_test_in name directory)
  cmake_parse_arguments(PARSE_ARGV 2 test "" "SLOW" "")
  file(MAKE_DIRECTORY ${directory})
  add_executable(${name} ${test_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE hostkit_core hostkit_warnings hostkit_gtest)
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  add_dependencies(${name} hostkit_test_catalogs)
  hostkit_discover_tests(${name} ${directory} SLOW "${test_SLOW}")
endfunction()

hostkit_add_test_in(messageCatalog_test ${HOSTKIT_LOCALISATION_DIR}/messageCatalog
  messageCatalog_test.cpp catalogTestSupport.cpp)
hostkit_add_test_in(translator_test ${HOSTKIT_LOCALISATION_DIR}/translator
  SLOW ProcessTranslator.TranslationsRacingSelectionsPairEachCatalogueWithItsOwnCodePage
  translator_test.cpp catalogTestSupport.cpp)
# The exit-time release of the process-wide translator, checked from an exit function
# registered ahead of it: an executable of its own.
hostkit_add_test_in(translatorExit_test ${HOSTKIT_LOCALISATION_DIR}/translatorExit
  translatorExit_test.cpp)

# A FIFO at the catalogue's name is POSIX.
if(NOT WIN32)
  hostkit_add_test_in(catalogFilePosix_test ${HOSTKIT_LOCALISATION_DIR}/catalogFilePosix catalogFilePosix_test.cpp)
endif()
