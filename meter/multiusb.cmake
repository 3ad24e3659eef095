# The link session and frame exchange, the link library binding, the version request.
target_sources(meter PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/link_library.cpp
  ${CMAKE_CURRENT_LIST_DIR}/multiusb.cpp
  ${CMAKE_CURRENT_LIST_DIR}/version.cpp)
# A build may choose the frame exchange's handle I/O per program instead (the
# Windows build: the driver's handles, or the test service's stream).
if(NOT DORVANE_HANDLE_IO_PER_PROGRAM)
  target_link_libraries(meter PUBLIC ardv_client)
endif()
