# One command cycle and one whole block read against the in-process simulator.
dorvane_bench(meter_commands SOURCES meter_commands.cpp LIBS meter config ardv_sim_core platform_testing)
target_compile_definitions(bench-meter_commands PRIVATE DORVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_dependencies(bench-meter_commands ARDVINTFC)
