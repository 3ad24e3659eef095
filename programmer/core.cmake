# The programmer core, free of Qt: everything but the window.
add_library(programmer_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/core/text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/ini_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/command_line.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/program_command_line.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/startup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/hex_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/region_folder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/row_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/config_bytes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/bootloader_session.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/sequence.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/picboot_library.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/stream_prompter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/meter_owner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/batch.cpp)
target_include_directories(programmer_core PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(programmer_core PUBLIC platform PRIVATE dorvane_warnings)
