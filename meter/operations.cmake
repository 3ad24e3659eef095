# The checked operations on a meter and their results.
target_sources(meter PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/live_values.cpp
  ${CMAKE_CURRENT_LIST_DIR}/meter_operations.cpp
  ${CMAKE_CURRENT_LIST_DIR}/operation_progress.cpp
  ${CMAKE_CURRENT_LIST_DIR}/operation_result.cpp)
