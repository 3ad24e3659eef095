target_sources(meter PRIVATE ${CMAKE_CURRENT_LIST_DIR}/screen_values.cpp)
