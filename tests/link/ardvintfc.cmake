dorvane_test(ardvintfc_tests SOURCES ardvintfc_test.cpp LIBS meter ardv_sim_core LABELS device)
add_dependencies(ardvintfc_tests ARDVINTFC)
