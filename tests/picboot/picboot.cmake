dorvane_test(picboot_tests SOURCES picboot_test.cpp LIBS PICBOOT_M ardv_sim_core LABELS device)
