# The user screen's output arithmetic.
target_sources(meter PRIVATE ${CMAKE_CURRENT_LIST_DIR}/user_settings.cpp)
