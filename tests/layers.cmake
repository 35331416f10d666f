# The layers' include order, as the build enforces it: a unit of a layer compiles with
# that layer's headers and those below (host -> log -> localisation -> text -> platform),
# never with a header of a layer above. Each probe is a one-line unit of LAYER that
# includes HEADER, built on its own by the test; "fails" must stop at that include.
set(layer_probes
  "platform|text/gstringUtil.h|fails"
  "platform|log/logStream.h|fails"
  "platform|hostkit/hostkit.h|fails"
  "text|localisation/messageCatalog.h|fails"
  "localisation|log/logStream.h|fails"
  "log|host/entry.h|fails"
  "text|platform/platform.h|builds"
  "log|localisation/translator.h|builds"
  "host|platform/lock.h|builds"
  "host|hostkit/hostkit.h|builds")
set(probe_arguments "")
set(probe_index 0)
foreach(probe IN LISTS layer_probes)
  string(REPLACE "|" ";" fields "${probe}")
  list(GET fields 0 layer)
  list(GET fields 1 header)
  list(GET fields 2 outcome)
  math(EXPR probe_index "${probe_index} + 1")
  set(target layerProbe${probe_index}_${layer})
  set(source ${CMAKE_CURRENT_BINARY_DIR}/layerProbes/${target}.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "#include \"${header}\"\n")
  add_library(${target} OBJECT EXCLUDE_FROM_ALL ${source})
  target_link_libraries(${target} PRIVATE hostkit_${layer}_headers hostkit_warnings)
  list(APPEND probe_arguments "${target}|${header}|${outcome}")
endforeach()
string(REPLACE ";" "," probe_arguments "${probe_arguments}")
add_test(NAME layers.includesPointDownOnly
  COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -DPROBE_DIR=${CMAKE_CURRENT_BINARY_DIR}
    "-DPROBES=${probe_arguments}"
    -P ${CMAKE_CURRENT_SOURCE_DIR}/layerProbes.cmake)
