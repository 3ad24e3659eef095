dorvane_bench(hex_loader SOURCES hex_loader.cpp LIBS programmer_core platform_testing)
