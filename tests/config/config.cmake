dorvane_test(config_file_tests SOURCES config_file_test.cpp xml_cache_test.cpp LIBS config)
dorvane_test(config_atomic_file_tests SOURCES atomic_file_test.cpp LIBS config)
