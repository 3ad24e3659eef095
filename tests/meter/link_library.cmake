# A link library with a single entry point, for the missing-entry case.
add_library(partial_ardvintfc MODULE partial_link/partial_ardvintfc.c)
set_target_properties(partial_ardvintfc PROPERTIES
  OUTPUT_NAME ARDVINTFC PREFIX lib SUFFIX .so C_VISIBILITY_PRESET hidden
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests-bin/partial-link)

dorvane_test(meter_link_library_tests SOURCES link_library_test.cpp LIBS meter)
add_dependencies(meter_link_library_tests partial_ardvintfc)
target_compile_definitions(meter_link_library_tests PRIVATE
  PARTIAL_LINK_DIR="${CMAKE_BINARY_DIR}/tests-bin/partial-link"
  TESTS_BIN_DIR="${CMAKE_BINARY_DIR}/tests-bin")
