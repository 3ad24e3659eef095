# The firmware update's steps and the one flow that runs them.
target_sources(meter PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/update_steps.cpp
  ${CMAKE_CURRENT_LIST_DIR}/update_engine.cpp)
