# fwloader as the batch run alone, for a Windows build without Qt: no window,
# messages on the error stream, the outcome in the exit status.
if(WIN32 AND NOT DORVANE_WITH_QT)
  add_executable(fwloader ${CMAKE_CURRENT_LIST_DIR}/batch/main.cpp)
  target_link_libraries(fwloader PRIVATE programmer_core dorvane_warnings)
  # The C and C++ runtimes go inside the program: it ships as one file.
  target_link_options(fwloader PRIVATE -static)
  add_dependencies(fwloader PICBOOT_M dorvane_data)
endif()
