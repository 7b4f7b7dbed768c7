# Running Windows programs under Wine: one template prefix per build tree, copied afresh
# for every test so that tests may run side by side.
set(BREVON_RUN_IN_WINE ${CMAKE_SOURCE_DIR}/tests/wine/run-in-wine)
set(BREVON_WINE_TEMPLATE ${CMAKE_BINARY_DIR}/wine/template)
set(BREVON_WINE_PREFIXES ${CMAKE_BINARY_DIR}/wine/prefixes)

add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/wine/template.stamp
  COMMAND ${BREVON_RUN_IN_WINE} --init ${BREVON_WINE_TEMPLATE}
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/wine/template.stamp
  COMMENT "Making the Wine template prefix"
  VERBATIM)
add_custom_target(wine_template ALL DEPENDS ${CMAKE_BINARY_DIR}/wine/template.stamp)

# brevon_add_wine_test(NAME <test> COMMAND <target> [ARGS ...] [REGISTER <target>...] [DISPLAY])
# Registers each REGISTER target's module (regsvr32) in the test's fresh prefix first. A test
# that is given the add-in module neither to register nor as an argument is labelled
# `no-addin`: a run of the tests on another build of the add-in (BREVON_WINE_SUBSTITUTES, see
# run-in-wine) has nothing to change in it.
function(brevon_add_wine_test)
  cmake_parse_arguments(T "DISPLAY" "NAME;COMMAND" "ARGS;REGISTER" ${ARGN})
  set(launcher ${BREVON_RUN_IN_WINE} --template ${BREVON_WINE_TEMPLATE}
               --prefix ${BREVON_WINE_PREFIXES}/${T_NAME})
  if(T_DISPLAY)
    list(APPEND launcher --display)
  endif()
  foreach(module IN LISTS T_REGISTER)
    list(APPEND launcher --register $<TARGET_FILE:${module}>)
  endforeach()
  add_test(NAME ${T_NAME} COMMAND ${launcher} -- $<TARGET_FILE:${T_COMMAND}> ${T_ARGS})
  set(labels wine)
  if(NOT "${T_REGISTER};${T_ARGS}" MATCHES "(^|;|:)${BREVON_COMPONENT_NAME}(>|;|$)")
    list(APPEND labels no-addin)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT 300 LABELS "${labels}")
endfunction()

# brevon_wine_tool(OUTPUT <file> COMMAND <target> ARGS ... DEPENDS ...)
# Runs a build-time Windows tool under Wine, in a prefix of its own.
function(brevon_wine_tool)
  cmake_parse_arguments(T "" "OUTPUT;COMMAND" "ARGS;DEPENDS" ${ARGN})
  get_filename_component(name ${T_OUTPUT} NAME)
  add_custom_command(
    OUTPUT ${T_OUTPUT}
    COMMAND ${BREVON_RUN_IN_WINE} --template ${BREVON_WINE_TEMPLATE}
            --prefix ${BREVON_WINE_PREFIXES}/tool-${name} -- $<TARGET_FILE:${T_COMMAND}> ${T_ARGS}
    DEPENDS ${T_COMMAND} ${T_DEPENDS} ${CMAKE_BINARY_DIR}/wine/template.stamp
    COMMENT "Running ${T_COMMAND} under Wine for ${name}"
    VERBATIM)
endfunction()
