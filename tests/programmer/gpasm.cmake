dorvane_test(programmer_gpasm_tests SOURCES gpasm_test.cpp LIBS programmer_core LABELS unit oracle)
