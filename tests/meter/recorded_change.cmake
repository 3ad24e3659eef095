# Backups and log entries around changes to a simulated meter.
dorvane_test(recorded_change_tests SOURCES recorded_change_test.cpp LIBS meter ardv_sim_core LABELS device)
add_dependencies(recorded_change_tests ARDVINTFC)
