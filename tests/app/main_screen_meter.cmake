# The maintenance screen's exchanges with a simulated meter.
dorvane_test(app_main_screen_meter_tests SOURCES main_screen_meter_test.cpp
  LIBS dorvane_app ardv_sim_core Qt6::Test LABELS screen)
add_dependencies(app_main_screen_meter_tests ARDVINTFC)
