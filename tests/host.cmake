# The entry object selects "en" once per process, from the current directory: each
# executable gets a working directory of its own, one with en.mo (copied from the
# built catalogue) and one without. hostkit_add_test_in comes from localisation.cmake.
set(HOSTKIT_ENTRY_DIR ${HOSTKIT_LOCALISATION_DIR}/entry)
add_custom_command(OUTPUT ${HOSTKIT_ENTRY_DIR}/en.mo
  COMMAND ${CMAKE_COMMAND} -E copy ${HOSTKIT_CATALOG_DIR}/en.mo ${HOSTKIT_ENTRY_DIR}/en.mo
  DEPENDS ${HOSTKIT_CATALOG_DIR}/en.mo
  VERBATIM)
add_custom_target(hostkit_entry_catalog ALL DEPENDS ${HOSTKIT_ENTRY_DIR}/en.mo)

hostkit_add_test_in(entry_test ${HOSTKIT_ENTRY_DIR} entry_test.cpp)
add_dependencies(entry_test hostkit_entry_catalog)
hostkit_add_test_in(entryRace_test ${HOSTKIT_ENTRY_DIR} entryRace_test.cpp)
add_dependencies(entryRace_test hostkit_entry_catalog)
hostkit_add_test_in(entryWithoutCatalog_test ${HOSTKIT_LOCALISATION_DIR}/entryWithoutCatalog
  entryWithoutCatalog_test.cpp)
# In a directory without en.mo, naming the entry tests' directory as the catalogue's folder.
hostkit_add_test_in(catalogFolder_test ${HOSTKIT_LOCALISATION_DIR}/catalogFolder catalogFolder_test.cpp)
add_dependencies(catalogFolder_test hostkit_entry_catalog)
# The found flag and the listing of keys, on a catalogue each test writes where it runs.
hostkit_add_test_in(cApiLookup_test ${HOSTKIT_LOCALISATION_DIR}/cApiLookup cApiLookup_test.cpp catalogTestSupport.cpp)
