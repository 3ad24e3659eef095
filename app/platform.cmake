# The program's side of the platform interfaces: message boxes and file
# dialogs and tables, the clock and its pauses, starting a program.
target_sources(dorvane_app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/qt_clock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qt_process_runner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qt_prompter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/table_dialog.cpp)
