dorvane_bench(config_files SOURCES config_files.cpp LIBS config)
target_compile_definitions(bench-config_files PRIVATE DORVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
