# The firmware update of many meters: a queue of workers, each running the
# update flow for one meter on a link stack of its own.
find_package(Threads REQUIRED)
target_sources(meter PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/block_defaults.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fleet_update.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fleet_meter.cpp)
target_link_libraries(meter PUBLIC Threads::Threads)
