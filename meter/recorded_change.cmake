# A change to a meter with its backup before and its log entry after.
target_sources(meter PRIVATE ${CMAKE_CURRENT_LIST_DIR}/recorded_change.cpp)
target_sources(meter PRIVATE ${CMAKE_CURRENT_LIST_DIR}/restore_write.cpp)
