# dorvane_test(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>])
# One GoogleTest executable, its cases discovered by CTest. Tests run with the
# output folder as working folder, as the programs do.
function(dorvane_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests-bin)
  target_link_libraries(${name} PRIVATE ${T_LIBS} platform_testing GTest::gtest_main GTest::gmock dorvane_warnings)
  target_compile_definitions(${name} PRIVATE
    DORVANE_OUT_DIR="${DORVANE_OUT}"
    DORVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${DORVANE_OUT}
    DISCOVERY_TIMEOUT 60
    # No test writes to the real home, nor takes a meter's lock where the
    # user's own programs look: a test that does not set the user's folders
    # itself gets these.
    PROPERTIES LABELS "${T_LABELS}" ENVIRONMENT
      "QT_QPA_PLATFORM=offscreen;XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-home/share;XDG_STATE_HOME=${CMAKE_BINARY_DIR}/test-home/state;XDG_RUNTIME_DIR=${CMAKE_BINARY_DIR}/test-home/runtime")
endfunction()
