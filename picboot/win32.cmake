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

if(DORVANE_TEST_SERVICE)
  # The test PICBOOT_M.dll: the same exports under the same name, over the
  # device service's stream form, beside the test ARDVINTFC.dll.
  add_library(PICBOOT_M_stream SHARED
    ${CMAKE_CURRENT_LIST_DIR}/picboot_service.cpp
    ${CMAKE_CURRENT_LIST_DIR}/packet_exchange.cpp
    ${CMAKE_CURRENT_LIST_DIR}/boot_packet.cpp)
  dorvane_windows_exports(PICBOOT_M_stream ${CMAKE_CURRENT_LIST_DIR}/picboot.def)
  target_include_directories(PICBOOT_M_stream PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(PICBOOT_M_stream PRIVATE -fno-exceptions -fno-rtti)
  target_link_libraries(PICBOOT_M_stream PRIVATE ardv_stream_client dorvane_warnings)
  target_link_options(PICBOOT_M_stream PRIVATE -static-libgcc)
  set_target_properties(PICBOOT_M_stream PROPERTIES
    PREFIX "" OUTPUT_NAME PICBOOT_M LINKER_LANGUAGE C RUNTIME_OUTPUT_DIRECTORY ${DORVANE_TEST_SERVICE_OUT}
    ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib/test-service)
endif()
