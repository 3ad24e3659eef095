dorvane_test(sim_faults_tests SOURCES faults_test.cpp LIBS ardv_sim_core)
