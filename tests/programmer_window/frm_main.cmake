find_package(Qt6 REQUIRED COMPONENTS Test)
dorvane_test(programmer_window_tests SOURCES frm_main_test.cpp LIBS programmer_window Qt6::Test)
target_include_directories(programmer_window_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/programmer)
