# One tick of the user screen's "Dynamic Reading" against the in-process
# simulator, and the driver plugin with which bench/cpu_share.sh ticks the
# box of a running dorvane.
if(NOT TARGET dorvane_app)
  return()
endif()
find_package(Qt6 REQUIRED COMPONENTS Widgets)
dorvane_bench(dynamic_reading SOURCES dynamic_reading.cpp LIBS dorvane_app ardv_sim_core platform_testing)
target_compile_definitions(bench-dynamic_reading PRIVATE DORVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_dependencies(bench-dynamic_reading ARDVINTFC)
add_library(dorvanedriver MODULE driver/dorvane_driver.cpp)
set_target_properties(dorvanedriver PROPERTIES AUTOMOC ON
                      LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench-bin/plugins/generic)
target_link_libraries(dorvanedriver PRIVATE Qt6::Widgets dorvane_warnings)
