dorvane_test(meter_version_tests SOURCES version_test.cpp LIBS meter)
