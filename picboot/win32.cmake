# PICBOOT_M for Windows: the maker's kernel driver through kernel32 only, with
# no C++ runtime, exported under the names of picboot.def (decorated stdcall
# names on 32-bit Windows, plain names on 64-bit).
add_library(PICBOOT_M SHARED
  ${CMAKE_CURRENT_LIST_DIR}/picboot_win32.cpp
  ${CMAKE_CURRENT_LIST_DIR}/packet_exchange.cpp
  ${CMAKE_CURRENT_LIST_DIR}/boot_packet.cpp)
dorvane_windows_exports(PICBOOT_M ${CMAKE_CURRENT_LIST_DIR}/picboot.def)
target_include_directories(PICBOOT_M PUBLIC ${PROJECT_SOURCE_DIR})
target_compile_options(PICBOOT_M PRIVATE -fno-exceptions -fno-rtti)
target_link_libraries(PICBOOT_M PRIVATE dorvane_warnings)
target_link_options(PICBOOT_M PRIVATE -static-libgcc)
set_target_properties(PICBOOT_M PROPERTIES
  PREFIX ""
  LINKER_LANGUAGE C
  RUNTIME_OUTPUT_DIRECTORY ${DORVANE_OUT})
