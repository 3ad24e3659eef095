# The firmware update flow against a simulated meter, the programmer faked.
dorvane_test(update_engine_tests SOURCES update_engine_test.cpp LIBS meter ardv_sim_core LABELS device)
add_dependencies(update_engine_tests ARDVINTFC)
