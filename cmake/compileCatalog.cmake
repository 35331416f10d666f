# hostkit_compile_catalog(SOURCE OUTPUT [MSGFMT_OPTION...]): compiles a .po file into
# the catalogue OUTPUT with gettext's msgfmt at build time. Relative paths are taken
# from the current source and binary directories. The output joins the list
# HOSTKIT_CATALOGS of the calling directory, for a target to depend on.
find_program(HOSTKIT_MSGFMT msgfmt REQUIRED)

function(hostkit_compile_catalog source output)
  get_filename_component(source ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  get_filename_component(output ${output} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_BINARY_DIR})
  get_filename_component(directory ${output} DIRECTORY)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${directory}
    COMMAND ${HOSTKIT_MSGFMT} --check-format ${ARGN} -o ${output} ${source}
    DEPENDS ${source}
    COMMENT "Compiling the catalogue ${output}"
    VERBATIM)
  set(HOSTKIT_CATALOGS ${HOSTKIT_CATALOGS} ${output} PARENT_SCOPE)
endfunction()
