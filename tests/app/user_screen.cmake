# The user screen, its calibration dialog and the report window against the
# in-process simulated meters.
if(NOT TARGET dorvane_app)
  return()
endif()
find_package(Qt6 REQUIRED COMPONENTS Test)
dorvane_test(app_user_screen_tests SOURCES user_screen_test.cpp LIBS dorvane_app ardv_sim_core Qt6::Test
             LABELS screen)
add_dependencies(app_user_screen_tests ARDVINTFC)
dorvane_test(app_user_screen_start_tests SOURCES user_screen_start_test.cpp
             LIBS dorvane_app ardv_sim_core Qt6::Test LABELS screen)
add_dependencies(app_user_screen_start_tests ARDVINTFC)
dorvane_test(app_calibration_dialog_tests SOURCES calibration_dialog_test.cpp
             LIBS dorvane_app ardv_sim_core Qt6::Test LABELS screen)
add_dependencies(app_calibration_dialog_tests ARDVINTFC)
dorvane_test(app_trend_window_tests SOURCES trend_window_test.cpp LIBS dorvane_app ardv_sim_core Qt6::Test
             LABELS screen)
add_dependencies(app_trend_window_tests ARDVINTFC)
