# The settings table, settings files, comparisons, the restore plan and the
# backup store; the blocks come from the simulated meter's factory block.
dorvane_test(meter_settings_tests SOURCES
  settings_table_test.cpp
  maintenance_fields_test.cpp
  settings_file_test.cpp
  settings_compare_test.cpp
  readable_value_test.cpp
  restore_plan_test.cpp
  backup_store_test.cpp
  LIBS meter ardv_sim_core)
find_package(nlohmann_json REQUIRED)
target_link_libraries(meter_settings_tests PRIVATE nlohmann_json::nlohmann_json)
