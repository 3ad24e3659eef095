# The settings of the meter by name, settings files, comparisons, the restore
# plan and the automatic backups.
if(NOT TARGET nlohmann_json::nlohmann_json)  # the Windows build brings its own
  find_package(nlohmann_json REQUIRED)
endif()
target_sources(meter PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/backup_store.cpp
  ${CMAKE_CURRENT_LIST_DIR}/maintenance_fields.cpp
  ${CMAKE_CURRENT_LIST_DIR}/readable_value.cpp
  ${CMAKE_CURRENT_LIST_DIR}/restore_plan.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings_compare.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings_table.cpp)
target_link_libraries(meter PRIVATE nlohmann_json::nlohmann_json PUBLIC config)
