# The update of several meters from the device list, with the real fwloader.
if(NOT TARGET dorvane_app)
  return()
endif()
find_package(Qt6 REQUIRED COMPONENTS Test)
dorvane_test(app_fleet_update_window_tests SOURCES fleet_update_window_test.cpp
             LIBS dorvane_app ardv_sim_core Qt6::Test LABELS screen device oracle)
add_dependencies(app_fleet_update_window_tests ARDVINTFC PICBOOT_M fwloader dorvane_data)
# Another program holding a meter's lock, as a process of its own.
add_dependencies(app_fleet_update_window_tests meter-lock-holder)
target_compile_definitions(app_fleet_update_window_tests PRIVATE
  METER_LOCK_HOLDER="$<TARGET_FILE:meter-lock-holder>")
