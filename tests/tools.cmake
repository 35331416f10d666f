# The command-line tool: its catalogue checker as a unit, and the tool as a process.
include(${PROJECT_SOURCE_DIR}/cmake/compileCatalog.cmake)

# Catalogues made by the real msgfmt, in catalogs/ of the build tree.
set(HOSTKIT_CATALOGS)
hostkit_compile_catalog(catalogs/en.po catalogs/en.mo)
hostkit_compile_catalog(catalogs/en.po catalogs/big/en.mo --endianness=big)
hostkit_compile_catalog(catalogs/en.po catalogs/nohash/en.mo --no-hash)
hostkit_compile_catalog(catalogs/ja.po catalogs/ja.mo)
hostkit_compile_catalog(catalogs/ja-sjis.po catalogs/sjis/ja.mo)
hostkit_compile_catalog(catalogs/en-utf8.po catalogs/utf8/en.mo)
hostkit_compile_catalog(catalogs/en-context.po catalogs/context/en.mo)
add_custom_target(hostkit_test_catalogs ALL DEPENDS ${HOSTKIT_CATALOGS})

hostkit_add_test(catalogCheck_test catalogCheck_test.cpp)
target_link_libraries(catalogCheck_test PRIVATE hostkit_tool)
add_dependencies(catalogCheck_test hostkit_test_catalogs)

hostkit_add_test(charsetCodePage_test charsetCodePage_test.cpp)
target_link_libraries(charsetCodePage_test PRIVATE hostkit_tool)

include(toolProcess.cmake)
