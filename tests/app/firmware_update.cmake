# The firmware update launcher: the warning window and the update with the
# programmer recorded, then the whole update with the real fwloader.
if(NOT TARGET dorvane_app)
  return()
endif()
find_package(Qt6 REQUIRED COMPONENTS Test)
dorvane_test(app_firmware_update_tests SOURCES firmware_update_test.cpp
             LIBS dorvane_app ardv_sim_core Qt6::Test LABELS screen)
add_dependencies(app_firmware_update_tests ARDVINTFC)
# The real fwloader and PICBOOT_M run in a copy of the program folder.
dorvane_test(app_firmware_update_e2e_tests SOURCES firmware_update_e2e_test.cpp
             LIBS dorvane_app ardv_sim_core Qt6::Test LABELS screen device oracle)
add_dependencies(app_firmware_update_e2e_tests ARDVINTFC PICBOOT_M fwloader dorvane_data)
