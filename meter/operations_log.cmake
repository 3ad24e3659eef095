# The operations log: one JSON line per change made to a meter.
if(NOT TARGET nlohmann_json::nlohmann_json)  # the Windows build brings its own
  find_package(nlohmann_json 3 REQUIRED)
endif()
target_sources(meter PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/operations_log.cpp
  ${CMAKE_CURRENT_LIST_DIR}/operations_log_json.cpp)
target_link_libraries(meter PUBLIC nlohmann_json::nlohmann_json)
