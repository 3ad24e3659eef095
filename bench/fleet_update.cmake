# The update of many meters, 8 at once against one alone, each with a real fwloader.
if(TARGET fwloader)
  dorvane_bench(fleet_update SOURCES fleet_update.cpp LIBS cli_core ardv_sim_core platform_testing)
  target_compile_definitions(bench-fleet_update PRIVATE DORVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  add_dependencies(bench-fleet_update ARDVINTFC fwloader PICBOOT_M)
endif()
