# The connect and part-change tests once more, in a prefix where the scripting runtime is not
# registered: the add-in's own file-system object serves, and every case must pass unchanged.
# Included at the end of this folder's CMakeLists.txt; the filters are those of the tests above.
foreach(test IN ITEMS wine.integration.connect wine.integration.partchange)
  if(NOT TEST ${test})
    message(FATAL_ERROR "NoScripting.cmake: ${test} is gone; follow its change here")
  endif()
endforeach()
brevon_add_wine_test(NAME wine.integration.connect.no-scripting COMMAND brevon_integration_tests
  ARGS $<TARGET_FILE:DI4300BrevonAddIn> --gtest_filter=ConnectTest.*:*/ConnectWithoutPartsFolderTest.*
  REGISTER ${register} DISPLAY)
brevon_add_wine_test(NAME wine.integration.partchange.no-scripting COMMAND brevon_integration_tests
  ARGS $<TARGET_FILE:DI4300BrevonAddIn> --gtest_filter=PartChangeTest.*:*/PartChangeCaseTest.*
  REGISTER ${register} DISPLAY)
set_tests_properties(wine.integration.connect.no-scripting wine.integration.partchange.no-scripting
  PROPERTIES ENVIRONMENT BREVON_WINE_NO_SCRIPTING=1)
