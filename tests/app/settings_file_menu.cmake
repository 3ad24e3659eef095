# The settings-file menu, backups and the log window against a simulated meter.
if(NOT TARGET dorvane_app)
  return()
endif()
find_package(Qt6 REQUIRED COMPONENTS Test)
dorvane_test(app_settings_file_menu_tests SOURCES settings_file_menu_test.cpp
             LIBS dorvane_app ardv_sim_core Qt6::Test LABELS screen)
add_dependencies(app_settings_file_menu_tests ARDVINTFC)
