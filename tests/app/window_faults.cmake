# Every window path that changes the meter against the simulator's faults.
if(NOT TARGET dorvane_app)
  return()
endif()
find_package(Qt6 REQUIRED COMPONENTS Test)
dorvane_test(app_window_faults_tests SOURCES window_faults_test.cpp LIBS dorvane_app ardv_sim_core Qt6::Test
             LABELS screen)
add_dependencies(app_window_faults_tests ARDVINTFC)
