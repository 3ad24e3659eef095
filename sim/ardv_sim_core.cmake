# The device service as a library: the ardv-sim program and every test that
# needs a simulated device link it.
add_library(ardv_sim_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/device_directory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fault.cpp
  ${CMAKE_CURRENT_LIST_DIR}/memory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/meter_commands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/service.cpp
  ${CMAKE_CURRENT_LIST_DIR}/service_faults.cpp
  ${CMAKE_CURRENT_LIST_DIR}/service_loop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/service_stream.cpp
  ${CMAKE_CURRENT_LIST_DIR}/standard_models.cpp
  ${CMAKE_CURRENT_LIST_DIR}/state_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stream_socket.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stream_token.cpp
  ${CMAKE_CURRENT_LIST_DIR}/trace.cpp
  ${CMAKE_CURRENT_LIST_DIR}/unix_socket.cpp
  ${CMAKE_CURRENT_LIST_DIR}/version_model.cpp)
target_include_directories(ardv_sim_core PUBLIC ${PROJECT_SOURCE_DIR})
find_package(Threads REQUIRED)
target_link_libraries(ardv_sim_core PUBLIC platform Threads::Threads PRIVATE dorvane_warnings)
