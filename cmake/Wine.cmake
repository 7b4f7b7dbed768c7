# Running Windows programs under Wine: one template prefix per platform and build tree, copied
# afresh for every test so that tests may run side by side. The platforms: 32-bit Windows
# (win32), and 64-bit Windows (win64), where the add-in and every test program, all 32-bit, run
# in its 32-bit layer as on a station.
set(BREVON_RUN_IN_WINE ${CMAKE_SOURCE_DIR}/tests/wine/run-in-wine)
set(BREVON_WINE_PLATFORMS win32 win64)
set(BREVON_WINE_TEMPLATE_win32 ${CMAKE_BINARY_DIR}/wine/template)
set(BREVON_WINE_TEMPLATE_win64 ${CMAKE_BINARY_DIR}/wine/template-win64)
# Build-time tools run on the 32-bit one.
set(BREVON_WINE_TEMPLATE ${BREVON_WINE_TEMPLATE_win32})
set(BREVON_WINE_PREFIXES ${CMAKE_BINARY_DIR}/wine/prefixes)

set(stamps "")
foreach(platform IN LISTS BREVON_WINE_PLATFORMS)
  set(stamp ${BREVON_WINE_TEMPLATE_${platform}}.stamp)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${BREVON_RUN_IN_WINE} --platform ${platform} --init ${BREVON_WINE_TEMPLATE_${platform}}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    COMMENT "Making the Wine template prefix of ${platform}"
    VERBATIM)
  list(APPEND stamps ${stamp})
endforeach()
add_custom_target(wine_template ALL DEPENDS ${stamps})

# Every Windows program of this tree runs through the launcher: tests that CTest starts and
# the cases gtest_discover_tests lists, each in a fresh prefix of its own, of the platform that
# its environment names (see brevon_add_wine_test).
set(CMAKE_CROSSCOMPILING_EMULATOR ${BREVON_RUN_IN_WINE} --template ${BREVON_WINE_TEMPLATE_win32}
    --template-win64 ${BREVON_WINE_TEMPLATE_win64} --fresh-prefix ${BREVON_WINE_PREFIXES})
include(GoogleTest)

# brevon_wine_setup(<variable> <platform> <setup>): BREVON_WINE_SETUP's items (see
# run-in-wine, joined by ":") for a run on that platform.
function(brevon_wine_setup variable platform setup)
  if(platform STREQUAL "win64")
    list(PREPEND setup win64)
    list(JOIN setup ":" setup)
  endif()
  set(${variable} "${setup}" PARENT_SCOPE)
endfunction()

# brevon_add_wine_test(NAME wine.<what> COMMAND <gtest target> [ARGS ...] [REGISTER <target>...]
#                      [DISPLAY] [NO_SCRIPTING] [LOADS_ADDIN] [PRELOAD <Linux library>]
#                      [PLATFORMS <platform>...])
# Each case of the test program (as --gtest_filter in ARGS narrows them) becomes a test
# <platform>.<what>.<Suite>.<Case> of its own for each platform, run in a prefix of its own
# where each REGISTER target's module is registered first (regsvr32; the program depends on
# them), under Xvfb with DISPLAY, and without the scripting runtime's registration with
# NO_SCRIPTING, with every Wine process preloading a library of this machine with PRELOAD (see
# run-in-wine).
# A test that is given the add-in module neither to register nor as an argument is labelled
# `wine-no-addin` (unless LOADS_ADDIN says it takes the add-in under another name): a run of
# the tests on another build of the add-in (BREVON_WINE_SUBSTITUTES, see run-in-wine) has
# nothing to change in it. Tests of the add-in run on every platform; the others, which test
# what a 32-bit program sees alike on both, on win32 unless PLATFORMS names others.
function(brevon_add_wine_test)
  cmake_parse_arguments(T "DISPLAY;NO_SCRIPTING;LOADS_ADDIN" "NAME;COMMAND;PRELOAD"
                        "ARGS;REGISTER;PLATFORMS"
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
  set(platforms ${T_PLATFORMS})
  if(NOT platforms)
    set(platforms win32)
    if(label STREQUAL "wine")
      set(platforms ${BREVON_WINE_PLATFORMS})
    endif()
  endif()
  string(REGEX REPLACE "^wine\\." "" what ${T_NAME})
  foreach(platform IN LISTS platforms)
    brevon_wine_setup(platform_setup ${platform} "${setup}")
    gtest_discover_tests(${T_COMMAND}
      TEST_PREFIX ${platform}.${what}.
      ${filter_option}
      EXTRA_ARGS ${arguments}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "BREVON_WINE_SETUP=${platform_setup}" TIMEOUT 300 LABELS ${label})
  endforeach()
endfunction()

# brevon_wine_launcher(<variable> PLATFORM <platform> PREFIX <prefix folder> [options...])
# The launcher's command for one run of a test that CTest starts itself (a script, say), in a
# prefix of the platform made from its template: the options are run-in-wine's.
function(brevon_wine_launcher variable)
  cmake_parse_arguments(T "" "PLATFORM;PREFIX" "" ${ARGN})
  set(${variable} ${BREVON_RUN_IN_WINE} --template ${BREVON_WINE_TEMPLATE_${T_PLATFORM}}
      --prefix ${T_PREFIX} ${T_UNPARSED_ARGUMENTS} PARENT_SCOPE)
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
