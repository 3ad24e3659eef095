# The maintenance screen's live-variable names, read rules and field fits.
target_sources(meter PRIVATE ${CMAKE_CURRENT_LIST_DIR}/maintenance_values.cpp)
