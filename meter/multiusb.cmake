# The link session and frame exchange, the link library binding, the version request.
target_sources(meter PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/link_library.cpp
  ${CMAKE_CURRENT_LIST_DIR}/multiusb.cpp
  ${CMAKE_CURRENT_LIST_DIR}/version.cpp)
target_link_libraries(meter PUBLIC ardv_client)
