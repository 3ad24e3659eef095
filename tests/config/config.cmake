dorvane_test(config_file_tests SOURCES config_file_test.cpp LIBS config)
