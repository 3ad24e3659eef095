dorvane_test(meter_rounding_tests SOURCES rounding_test.cpp LIBS meter)
