# The hostkit executable as a user runs it: exit status, standard output and error, and
# the files it writes. Each case runs the tool (under wine in the cross build) through
# runTool.cmake.
#
# hostkit_tool_test(NAME EXIT status [STDOUT regex] [STDERR regex] [REJECT regex]
#                   [LOG regex] [DIRECTORY dir] [INPUT file] [ENV VAR=value...] ARGS arg...)
function(hostkit_tool_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "EXIT;STDOUT;STDERR;REJECT;LOG;DIRECTORY;INPUT" "ENV;ARGS")
  set(checks -DEXPECT_EXIT=${arg_EXIT})
  foreach(field STDOUT STDERR LOG)
    if(DEFINED arg_${field})
      list(APPEND checks "-DEXPECT_${field}=${arg_${field}}")
    endif()
  endforeach()
  if(DEFINED arg_REJECT)
    list(APPEND checks "-DREJECT_OUTPUT=${arg_REJECT}")
  endif()
  if(DEFINED arg_INPUT)
    list(APPEND checks "-DINPUT_FILE=${arg_INPUT}")
  endif()
  if(DEFINED arg_LOG AND CMAKE_CROSSCOMPILING_EMULATOR)
    # winepath in the tests' wine prefix: the emulator's environment without wine.
    set(winepath ${CMAKE_CROSSCOMPILING_EMULATOR})
    list(REMOVE_AT winepath -1)
    list(APPEND winepath ${HOSTKIT_WINEPATH} -u)
    string(REPLACE ";" "$<SEMICOLON>" winepath "${winepath}")
    list(APPEND checks "-DLOG_PATH_COMMAND=${winepath}")
  endif()
  set(directory ${CMAKE_CURRENT_BINARY_DIR}/toolCatalogs)
  if(DEFINED arg_DIRECTORY)
    set(directory ${arg_DIRECTORY})
  endif()
  add_test(NAME tool.${name}
    COMMAND ${CMAKE_COMMAND} ${checks} -DWORKING_DIRECTORY=${directory} -P ${CMAKE_CURRENT_SOURCE_DIR}/runTool.cmake
      -- ${CMAKE_COMMAND} -E env ${arg_ENV} ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:hostkit-cli> ${arg_ARGS})
  set_tests_properties(tool.${name} PROPERTIES FIXTURES_REQUIRED "${HOSTKIT_TEST_FIXTURES}")
  if(DEFINED arg_LOG)
    # Under wine every process logs to the one errors.txt of the prefix's temporary
    # directory: tests that write it take turns.
    set_tests_properties(tool.${name} PROPERTIES RESOURCE_LOCK hostkit_error_log)
  endif()
endfunction()

if(CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(HOSTKIT_WINEPATH winepath REQUIRED)
endif()

# Command line
hostkit_tool_test(help EXIT 0 STDOUT "^usage: hostkit translate .*Exit status: 0" ARGS --help)
hostkit_tool_test(command_help EXIT 0 STDOUT "^usage: hostkit check \\[--format=text\\|json\\] FILE...\n\nReads" ARGS check --help)
# Help per command, by "help COMMAND" and by "COMMAND --help".
foreach(command translate check convert log)
  hostkit_tool_test(help_${command} EXIT 0 STDOUT "^usage: hostkit ${command} .*Exit status: .*Example: hostkit ${command} "
    REJECT "usage: hostkit (translate|check|convert|log) .*usage:" ARGS help ${command})
endforeach()
hostkit_tool_test(convert_help EXIT 0 STDOUT "^usage: hostkit convert --from CP --to CP" ARGS convert --help)
# help's own help is the general one.
hostkit_tool_test(help_help EXIT 0 STDOUT "^usage: hostkit translate .*hostkit help \\[COMMAND\\].*Exit status" ARGS help help)
# An option without its value: the command's own usage, not the general one.
foreach(case "translate;--catalog" "translate;--keys" "check;--format" "convert;--from" "convert;--to")
  list(GET case 0 command)
  list(GET case 1 option)
  string(SUBSTRING ${option} 2 -1 name)
  hostkit_tool_test(${command}_${name}_without_value EXIT 2
    STDERR "^hostkit: ${command}: ${option} needs a value\nusage: hostkit ${command} [^\n]*\nRun \"hostkit help ${command}\" for more.\n$"
    ARGS ${command} ${option})
endforeach()
hostkit_tool_test(help_unknown EXIT 2 STDERR "help: unknown command \"frobnicate\"" ARGS help frobnicate)
hostkit_tool_test(help_all EXIT 0 STDOUT "^usage: hostkit translate .*hostkit convert .*Exit status" ARGS help)
hostkit_tool_test(version EXIT 0 STDOUT "^hostkit ${PROJECT_VERSION}\n$" ARGS --version)
hostkit_tool_test(no_command EXIT 2 STDERR "no command given\nusage: hostkit translate" ARGS)
hostkit_tool_test(unknown_command EXIT 2 STDERR "unknown command \"frobnicate\"\nusage:" ARGS frobnicate)
hostkit_tool_test(unknown_option EXIT 2 STDERR "unknown option \"--frobnicate\"\nusage:" ARGS --frobnicate)
hostkit_tool_test(unknown_command_option EXIT 2 STDERR "translate: unknown option \"-x\"" ARGS translate -x Open)
hostkit_tool_test(translate_without_key EXIT 2 STDERR "translate: no KEY given" ARGS translate)
hostkit_tool_test(catalog_without_value EXIT 2 STDERR "--catalog needs a value" ARGS translate Open --catalog)
hostkit_tool_test(catalog_empty EXIT 2 STDERR "--catalog needs a value" ARGS translate --catalog= Open)
hostkit_tool_test(check_without_file EXIT 2 STDERR "check: no FILE given" ARGS check)
hostkit_tool_test(log_without_text EXIT 2
  STDERR "^hostkit: log: no TEXT given\nusage: hostkit log TEXT...\nRun \"hostkit help log\" for more.\n$" ARGS log)
# A key the command line holds in another encoding than the system code page.
hostkit_tool_test(non_ascii_key EXIT 2 STDERR "key \"R\\\\x[0-9A-F][0-9A-F].*\" has the byte 0x[89A-F][0-9A-F] at position 1"
  REJECT "Résumé\n" ARGS translate Résumé)

# translate: en.mo in the current directory, as the host loads it, or --catalog
hostkit_tool_test(translate EXIT 0 STDOUT "^Open…\nOpen…\nRésumé\n€\none file\nMissing key\n$"
  ARGS translate m|Open Open Resume Euro "%d file" "Missing key")
# Without a catalogue every key comes back as itself, without its context tag.
hostkit_tool_test(translate_without_catalogue EXIT 0 STDOUT "^Open\nOpen\n-x\n$"
  STDERR "^hostkit: translate: no catalogue could be loaded from en.mo in the current directory; keys come back as they are\n$"
  DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} ARGS translate Open m|Open -- -x)
hostkit_tool_test(translate_catalog_big_endian EXIT 0 STDOUT "^Résumé\n$"
  DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} ARGS translate --catalog toolCatalogs/big/en.mo Resume)
# The library adds ".mo" to a name without it.
hostkit_tool_test(translate_catalog_name EXIT 0 STDOUT "^Open…\n$" ARGS translate --catalog=nohash/en Open)
# "ja" widens its translations with code page 932.
hostkit_tool_test(translate_catalog_932 EXIT 0 STDOUT "^開く\n$" ARGS translate --catalog sjis/ja.mo Open)
hostkit_tool_test(translate_catalog_missing EXIT 1 STDERR "no catalogue could be loaded from \"missing.mo\"\n$"
  ARGS translate --catalog missing Open)

# check
hostkit_tool_test(check_clean EXIT 0
  STDOUT "^en.mo: little-endian, revision 0, 8 strings, hash size [0-9]+: no problems\n$" ARGS check en.mo)
hostkit_tool_test(check_big_endian EXIT 0 STDOUT "^big/en.mo: big-endian, revision 0, 8 strings" ARGS check big/en.mo)
hostkit_tool_test(check_charset EXIT 1
  STDOUT "^ja.mo: header entry \\(translation 0\\): charset \"CP1252\" is code page 1252, but the library widens the translations of this file with code page 932 \\(language \"ja\" from its name\\)\nja.mo: little-endian, revision 0, 2 strings, hash size [0-9]+: 1 problem\n$"
  ARGS check ja.mo)
hostkit_tool_test(check_missing_file EXIT 1 STDOUT "^en.mo: .*: no problems\n$" STDERR "^hostkit: check: missing.mo: no such file\n$"
  ARGS check en.mo missing.mo)
hostkit_tool_test(check_directory EXIT 1 STDERR "check: big: is a directory" ARGS check big)
hostkit_tool_test(check_source_file EXIT 1 STDOUT "en.po: offset 0: magic number 0x[0-9a-f]+ is neither .*: not a catalogue; this is a catalogue's source \\(.po\\): compile it with msgfmt, e.g. msgfmt -o en.mo en.po\nen.po: not a catalogue the library accepts: 1 problem\n$"
  DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/toolCatalogs ARGS check en.po)
# Keys arrive in the system code page: a UTF-8 msgid beyond ASCII is reached only by its
# bytes read as that code page.
hostkit_tool_test(check_utf8_msgid EXIT 1
  STDOUT "utf8/en.mo: original 1: \"Caf\\\\xC3\\\\xA9\" holds bytes beyond ASCII in a catalogue whose charset is UTF-8: keys arrive in the system code page, so the key a program writes for it does not reach it, only its UTF-8 bytes read as that code page"
  ARGS check utf8/en.mo)
hostkit_tool_test(check_operand_like_an_option EXIT 1 STDERR "check: -x.mo: no such file" ARGS check -- -x.mo)

# translate --keys: keys as bytes in the system code page, one per line, CR LF tolerated.
string(ASCII 233 e_acute)  # U+00E9 in code page 1252
set(keys_file ${CMAKE_CURRENT_BINARY_DIR}/toolCatalogs/keys.txt)
file(WRITE ${keys_file} "Caf${e_acute}\r\nOpen\r\n\r\nMissing key")
hostkit_tool_test(translate_keys EXIT 0 STDOUT "^Coffee shop\nOpen…\n\nMissing key\n$"
  ARGS translate --catalog latin/en.mo --keys keys.txt)
hostkit_tool_test(translate_keys_stdin EXIT 0 STDOUT "^Open…\nCoffee shop\nOpen…\n\nMissing key\n$" INPUT ${keys_file}
  ARGS translate --catalog latin/en.mo --keys - Open)
hostkit_tool_test(translate_keys_missing EXIT 1 STDERR "the keys file \"missing.txt\" cannot be read"
  ARGS translate --keys missing.txt)

# convert and check --format=json, driven by a Python script that makes the files; the
# case "runner" checks how that script runs the tool.
find_program(HOSTKIT_PYTHON python3 REQUIRED)
foreach(case round_trip pieces strict streams usage code_pages check_json runner)
  add_test(NAME tool.convert_${case}
    COMMAND ${CMAKE_COMMAND} -E env HOSTKIT_TOOL_CATALOGS=${CMAKE_CURRENT_BINARY_DIR}/toolCatalogs
      ${HOSTKIT_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/toolConvert.py ${case} ${CMAKE_CURRENT_BINARY_DIR}/toolConvert/${case}
      ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:hostkit-cli>)
  set_tests_properties(tool.convert_${case} PROPERTIES FIXTURES_REQUIRED "${HOSTKIT_TEST_FIXTURES}")
endforeach()
set_tests_properties(tool.convert_round_trip PROPERTIES LABELS slow)

# The tool handed files and streams that are not the plain ones, as a process: an input
# that is also the output, standard streams it was started without, names outside the
# system code page. Under wine a Windows program starts it (cmd, toolStarter).
set(tool_streams_environment HOSTKIT_TOOL_CATALOGS=${CMAKE_CURRENT_BINARY_DIR}/toolCatalogs)
if(WIN32)
  add_executable(toolStarter toolStarter.cpp)
  target_link_libraries(toolStarter PRIVATE hostkit_warnings shell32)
  list(APPEND tool_streams_environment HOSTKIT_TOOL_STARTER=$<TARGET_FILE:toolStarter>)
endif()
foreach(case same_file missing_streams names full_output log_line_ends)
  add_test(NAME tool.streams_${case}
    COMMAND ${CMAKE_COMMAND} -E env ${tool_streams_environment}
      ${HOSTKIT_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/toolStreams.py ${case} ${CMAKE_CURRENT_BINARY_DIR}/toolStreams/${case}
      ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:hostkit-cli>)
  set_tests_properties(tool.streams_${case} PROPERTIES FIXTURES_REQUIRED "${HOSTKIT_TEST_FIXTURES}")
endforeach()
# Under wine every process logs to the one errors.txt of the prefix.
set_tests_properties(tool.streams_missing_streams tool.streams_log_line_ends PROPERTIES RESOURCE_LOCK hostkit_error_log)

# log: the texts land in errors.txt of the temporary directory, ended by "-eof-" at exit.
set(log_directory ${CMAKE_CURRENT_BINARY_DIR}/toolLog)
file(MAKE_DIRECTORY ${log_directory})
hostkit_tool_test(log EXIT 0 STDOUT "errors.txt\n$" ENV TMPDIR=${log_directory}
  LOG "\nfirst report\nsecond report\n-eof-\n$" ARGS log "first report" "second report")

if(NOT CMAKE_CROSSCOMPILING)
  # TMPDIR names the log's directory on POSIX only; wine keeps its own.
  hostkit_tool_test(log_unopenable EXIT 1 ENV TMPDIR=${log_directory}/missing
    STDOUT "^unable to open .*/missing/errors.txt: no report of this process is logged\n$" STDERR "log: the log file \".*/missing/errors.txt\" cannot be opened"
    ARGS log "lost report")
  # Writes that fail for real, as on a full disk: a file size limit of 0 with SIGXFSZ
  # ignored makes every write of the log answer EFBIG.
  set(full_log_directory ${CMAKE_CURRENT_BINARY_DIR}/toolLogFull)
  file(MAKE_DIRECTORY ${full_log_directory})
  add_test(NAME tool.log_write_fails
    COMMAND ${CMAKE_COMMAND} -DEXPECT_EXIT=1 "-DEXPECT_STDOUT=^$"
      "-DEXPECT_STDERR=log: writing the log file \".*/toolLogFull/errors.txt\" failed"
      -DWORKING_DIRECTORY=${CMAKE_CURRENT_BINARY_DIR} -P ${CMAKE_CURRENT_SOURCE_DIR}/runTool.cmake
      -- ${CMAKE_COMMAND} -E env TMPDIR=${full_log_directory}
      sh -c "trap '' XFSZ && ulimit -f 0 && exec \"$0\" log \"lost report\"" $<TARGET_FILE:hostkit-cli>)
endif()
