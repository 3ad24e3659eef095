# The operations log: one JSON line per change made to a meter.
find_package(nlohmann_json 3 REQUIRED)
target_sources(meter PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/operations_log.cpp
  ${CMAKE_CURRENT_LIST_DIR}/operations_log_json.cpp)
target_link_libraries(meter PUBLIC nlohmann_json::nlohmann_json)
