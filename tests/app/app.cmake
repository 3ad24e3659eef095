# Screen tests of dorvane: Qt Test on the offscreen platform, against the
# in-process simulated meters through the real link library.
find_package(Qt6 REQUIRED COMPONENTS Test)
dorvane_test(app_connect_tests SOURCES connect_test.cpp LIBS dorvane_app ardv_sim_core Qt6::Test LABELS screen)
add_dependencies(app_connect_tests ARDVINTFC dorvane-cli dorvane_data)
dorvane_test(app_main_screen_tests SOURCES main_screen_test.cpp LIBS dorvane_app ardv_sim_core Qt6::Test LABELS screen)
add_dependencies(app_main_screen_tests ARDVINTFC)
