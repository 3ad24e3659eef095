# The simulated Dorvane meter: its firmware model and the input signal it measures.
target_sources(ardv_sim_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/dorvane_block.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dorvane_capture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dorvane_curve.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dorvane_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/input_signal.cpp)
