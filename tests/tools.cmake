# The command-line tool: its catalogue checker as a unit, and the tool as a process.
include(${PROJECT_SOURCE_DIR}/cmake/compileCatalog.cmake)

# Catalogues made by the real msgfmt from toolCatalogs/, in toolCatalogs/ of the build
# tree; the file names give the languages the checker compares charsets with.
set(HOSTKIT_CATALOGS)
hostkit_compile_catalog(toolCatalogs/en.po toolCatalogs/en.mo)
hostkit_compile_catalog(toolCatalogs/en.po toolCatalogs/big/en.mo --endianness=big)
hostkit_compile_catalog(toolCatalogs/en.po toolCatalogs/nohash/en.mo --no-hash)
hostkit_compile_catalog(toolCatalogs/ja.po toolCatalogs/ja.mo)
hostkit_compile_catalog(toolCatalogs/ja-sjis.po toolCatalogs/sjis/ja.mo)
hostkit_compile_catalog(toolCatalogs/en-utf8.po toolCatalogs/utf8/en.mo)
hostkit_compile_catalog(toolCatalogs/en-context.po toolCatalogs/context/en.mo)
hostkit_compile_catalog(toolCatalogs/en-latin.po toolCatalogs/latin/en.mo)
add_custom_target(hostkit_tool_catalogs ALL DEPENDS ${HOSTKIT_CATALOGS})

hostkit_add_test(catalogCheck_test catalogCheck_test.cpp)
target_link_libraries(catalogCheck_test PRIVATE hostkit_tool)
add_dependencies(catalogCheck_test hostkit_tool_catalogs)

hostkit_add_test(charsetCodePage_test charsetCodePage_test.cpp)
target_link_libraries(charsetCodePage_test PRIVATE hostkit_tool)

hostkit_add_test(pieceConversion_test pieceConversion_test.cpp)
target_link_libraries(pieceConversion_test PRIVATE hostkit_tool)

hostkit_add_test(jsonText_test jsonText_test.cpp)
target_link_libraries(jsonText_test PRIVATE hostkit_tool)

include(toolProcess.cmake)

# The tool handed files and streams that are not the plain ones, as a process: an input
# that is also the output, standard streams it was started without, names outside the
# system code page. Under wine a Windows program starts it (cmd, toolStarter).
set(tool_streams_environment HOSTKIT_TOOL_CATALOGS=${CMAKE_CURRENT_BINARY_DIR}/toolCatalogs)
if(WIN32)
  add_executable(toolStarter toolStarter.cpp)
  target_link_libraries(toolStarter PRIVATE hostkit_warnings shell32)
  list(APPEND tool_streams_environment HOSTKIT_TOOL_STARTER=$<TARGET_FILE:toolStarter>)
endif()
foreach(case same_file missing_streams names)
  add_test(NAME tool.streams_${case}
    COMMAND ${CMAKE_COMMAND} -E env ${tool_streams_environment}
      ${HOSTKIT_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/toolStreams.py ${case} ${CMAKE_CURRENT_BINARY_DIR}/toolStreams/${case}
      ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:hostkit-cli>)
  set_tests_properties(tool.streams_${case} PROPERTIES FIXTURES_REQUIRED "${HOSTKIT_TEST_FIXTURES}")
endforeach()
# Under wine every process logs to the one errors.txt of the prefix.
set_tests_properties(tool.streams_missing_streams PROPERTIES RESOURCE_LOCK hostkit_error_log)
