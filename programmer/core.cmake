# The HEX file read as the programmer reads it, with its INI file and region
# rows: free of Qt and of the bootloader, shared with the programs that check
# a HEX file before they send a meter into its boot loader.
add_library(programmer_image STATIC
  ${CMAKE_CURRENT_LIST_DIR}/core/text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/ini_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/hex_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/row_file.cpp)
target_include_directories(programmer_image PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(programmer_image PUBLIC platform PRIVATE dorvane_warnings)

# The programmer core, free of Qt: everything but the window.
add_library(programmer_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/core/command_line.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/program_command_line.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/startup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/hex_file_split.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/region_folder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/config_bytes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/bootloader_session.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/sequence.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/picboot_library.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/stream_prompter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/meter_owner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/batch.cpp)
target_include_directories(programmer_core PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(programmer_core PUBLIC platform programmer_image PRIVATE dorvane_warnings)
