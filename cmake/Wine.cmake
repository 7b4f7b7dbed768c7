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

# Every Windows program of this tree runs through the launcher: tests that CTest starts and
# the cases gtest_discover_tests lists, each in a fresh prefix of its own.
set(CMAKE_CROSSCOMPILING_EMULATOR ${BREVON_RUN_IN_WINE} --template ${BREVON_WINE_TEMPLATE}
    --fresh-prefix ${BREVON_WINE_PREFIXES})
include(GoogleTest)

# brevon_add_wine_test(NAME <prefix> COMMAND <gtest target> [ARGS ...] [REGISTER <target>...]
#                      [DISPLAY] [NO_SCRIPTING] [LOADS_ADDIN] [PRELOAD <Linux library>])
# Each case of the test program (as --gtest_filter in ARGS narrows them) becomes a test
# <prefix>.<Suite>.<Case> of its own, run in a prefix of its own where each REGISTER target's
# module is registered first (regsvr32; the program depends on them), under Xvfb with
# DISPLAY, and without the scripting runtime's registration with NO_SCRIPTING, with every Wine
# process preloading a library of this machine with PRELOAD (see run-in-wine).
# A test that is given the add-in module neither to register nor as an argument is labelled
# `wine-no-addin` (unless LOADS_ADDIN says it takes the add-in under another name): a run of the tests on another build of the add-in (BREVON_WINE_SUBSTITUTES, see
# run-in-wine) has nothing to change in it.
function(brevon_add_wine_test)
  cmake_parse_arguments(T "DISPLAY;NO_SCRIPTING;LOADS_ADDIN" "NAME;COMMAND;PRELOAD" "ARGS;REGISTER"
                        ${ARGN})
  if(T_REGISTER)
    add_dependencies(${T_COMMAND} ${T_REGISTER})
  endif()
  set(filter "")
  set(arguments "")
  foreach(argument IN LISTS T_ARGS)
    if(argument MATCHES "^--gtest_filter=(.*)$")
      set(filter ${CMAKE_MATCH_1})
    else()
      list(APPEND arguments ${argument})
    endif()
  endforeach()
  # One variable, since a test's environment holds one entry per test property value here.
  set(setup "")
  if(T_DISPLAY)
    list(APPEND setup display)
  endif()
  if(T_NO_SCRIPTING)
    list(APPEND setup no-scripting)
  endif()
  if(T_PRELOAD)
    list(APPEND setup preload=${T_PRELOAD})
  endif()
  foreach(module IN LISTS T_REGISTER)
    list(APPEND setup $<TARGET_FILE:${module}>)
  endforeach()
  list(JOIN setup ":" setup)
  # One label, since the properties of discovered cases are handed on as a flat list.
  set(label wine)
  if(NOT T_LOADS_ADDIN AND NOT "${T_REGISTER};${T_ARGS}" MATCHES
                             "(^|;|:)${BREVON_COMPONENT_NAME}(>|;|$)")
    set(label wine-no-addin)
  endif()
  if(filter)
    set(filter_option TEST_FILTER ${filter})
  endif()
  gtest_discover_tests(${T_COMMAND}
    TEST_PREFIX ${T_NAME}.
    ${filter_option}
    EXTRA_ARGS ${arguments}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "BREVON_WINE_SETUP=${setup}" TIMEOUT 300 LABELS ${label})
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
