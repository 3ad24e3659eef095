# The firmware update launcher: the warning window with the user screen's
# picture, and the update that starts the programmer.
if(NOT TARGET dorvane_app)
  return()
endif()
target_sources(dorvane_app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/capture_screen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/capture_screen_image.cpp
  ${CMAKE_CURRENT_LIST_DIR}/finish_update.cpp
  ${CMAKE_CURRENT_LIST_DIR}/firmware_update.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fleet_setup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fleet_update_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hex_file_choice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/maintenance_defaults.cpp
  ${CMAKE_CURRENT_LIST_DIR}/meter_recovery.cpp
  ${CMAKE_CURRENT_LIST_DIR}/update_front.cpp
  ${CMAKE_CURRENT_LIST_DIR}/update_comparison.cpp)
