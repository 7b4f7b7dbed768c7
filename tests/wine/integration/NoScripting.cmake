# The connect, part-change and check-agreement tests once more, in prefixes where the
# scripting runtime is not registered: the add-in's own file-system object serves, and every
# case must pass unchanged.
# Included at the end of this folder's CMakeLists.txt; the filters are those of the tests above.
brevon_add_wine_test(NAME wine.integration.connect.no-scripting COMMAND brevon_integration_tests
  ARGS $<TARGET_FILE:DI4300BrevonAddIn> --gtest_filter=ConnectTest.*:*/ConnectWithoutPartsFolderTest.*
  REGISTER ${register} DISPLAY NO_SCRIPTING)
brevon_add_wine_test(NAME wine.integration.partchange.no-scripting COMMAND brevon_integration_tests
  ARGS $<TARGET_FILE:DI4300BrevonAddIn> --gtest_filter=PartChangeTest.*:*/PartChangeCaseTest.*:*/PartChangeOnDriveTest.*
  REGISTER ${register} DISPLAY NO_SCRIPTING)
brevon_add_wine_test(NAME wine.integration.check.no-scripting COMMAND brevon_integration_tests
  ARGS $<TARGET_FILE:DI4300BrevonAddIn> $<TARGET_FILE:BrevonCheck> --gtest_filter=CheckAgreement.*
  REGISTER ${register} NO_SCRIPTING)
