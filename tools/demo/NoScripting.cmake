# The demo's scenario once more, in a prefix where the scripting runtime is not registered
# (tests/wine/run-in-wine reads BREVON_WINE_NO_SCRIPTING): the add-in's own file-system object
# serves, and every step must happen as it does with the scripting object. Included at the end
# of this folder's CMakeLists.txt.
add_test(NAME win32.demo.scenario.no-scripting
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/run-demo --build ${CMAKE_BINARY_DIR}
          --out ${CMAKE_CURRENT_BINARY_DIR}/test-scenario-no-scripting)
set_tests_properties(win32.demo.scenario.no-scripting PROPERTIES TIMEOUT 120 LABELS wine
  ENVIRONMENT BREVON_WINE_NO_SCRIPTING=1)
