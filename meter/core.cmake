target_sources(meter PRIVATE ${CMAKE_CURRENT_LIST_DIR}/rounding.cpp)
