# A Windows build without Qt: the link library with the frame exchange's
# handle I/O, the bootloader library, the programmer's core with the
# batch-only fwloader and the data files; with tests, the Windows test
# programs that tools/check-windows.sh runs under Wine.
add_subdirectory(platform)
add_subdirectory(link)
add_subdirectory(picboot)
add_subdirectory(programmer)
add_subdirectory(data)
if(DORVANE_TESTS)
  add_subdirectory(tests/windows)
endif()
