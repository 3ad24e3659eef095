# The simulated USB bootloader: the chip's memory map and the packet model.
target_sources(ardv_sim_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/boot_chip.cpp
  ${CMAKE_CURRENT_LIST_DIR}/boot_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/boot_state.cpp)
