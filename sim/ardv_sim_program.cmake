# The ardv-sim program; its control commands and command line live in the
# core library so that tests reach them.
target_sources(ardv_sim_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/command_line.cpp
  ${CMAKE_CURRENT_LIST_DIR}/console_commands.cpp)
add_executable(ardv-sim ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(ardv-sim PRIVATE ardv_sim_core dorvane_warnings)
set_target_properties(ardv-sim PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${DORVANE_OUT})
