# The windows while the meter talks: painting, the status line, no input.
if(NOT TARGET dorvane_app)
  return()
endif()
find_package(Qt6 REQUIRED COMPONENTS Test)
dorvane_test(app_exchange_progress_tests SOURCES exchange_progress_test.cpp
             LIBS dorvane_app ardv_sim_core Qt6::Test LABELS screen)
add_dependencies(app_exchange_progress_tests ARDVINTFC)
