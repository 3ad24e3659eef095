# A Windows build without Qt: the link library with the frame exchange's
# handle I/O, the bootloader library, the programmer's core with the
# batch-only fwloader, dorvane-cli with its meter and configuration code, and
# the data files; with tests, the Windows test programs that
# tools/check-windows.sh runs under Wine.
include(cmake/windows-header-libraries.cmake)
add_subdirectory(platform)
add_subdirectory(link)
add_subdirectory(picboot)
add_subdirectory(programmer)
add_subdirectory(config)
# The shipped programs talk through the driver's handles (ardv_client); the
# test dorvane-cli.exe in test-service/ through the stream (tests/windows).
set(DORVANE_HANDLE_IO_PER_PROGRAM ON)
add_subdirectory(meter)
add_subdirectory(cli)
add_subdirectory(data)
# GCC 12 at -O3 warns about overlapping copies inside std::string that cannot
# happen (a known false -Wrestrict); the meter code's string building trips it.
foreach(target config meter cli_core dorvane-cli)
  target_compile_options(${target} PRIVATE -Wno-restrict)
endforeach()
# The C++ and thread runtimes linked in, as fwloader's: dorvane-cli.exe runs
# from its folder with nothing but the system's libraries beside it.
target_link_options(dorvane-cli PRIVATE -static)
foreach(program dorvane-cli ardv-list)
  target_link_libraries(${program} PRIVATE meter ardv_client)
endforeach()
if(DORVANE_TESTS)
  add_subdirectory(tests/windows)
endif()
