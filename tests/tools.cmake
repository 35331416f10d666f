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

hostkit_add_test(catalogCheck_test SLOW CatalogCheck.AHashTableWhoseSlotsAllNameOneEntryIsReportedOnce
  catalogCheck_test.cpp)
target_link_libraries(catalogCheck_test PRIVATE hostkit_tool)
add_dependencies(catalogCheck_test hostkit_tool_catalogs)

hostkit_add_test(charsetCodePage_test charsetCodePage_test.cpp)
target_link_libraries(charsetCodePage_test PRIVATE hostkit_tool)

hostkit_add_test(pieceConversion_test SLOW "PieceConversion.Random*" pieceConversion_test.cpp)
target_link_libraries(pieceConversion_test PRIVATE hostkit_tool)

hostkit_add_test(jsonText_test jsonText_test.cpp)
target_link_libraries(jsonText_test PRIVATE hostkit_tool)

include(toolProcess.cmake)

