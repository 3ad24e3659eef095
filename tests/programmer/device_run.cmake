dorvane_test(programmer_device_tests SOURCES device_run_test.cpp LIBS programmer_core ardv_sim_core LABELS device)
# The run loads the real bootloader library from the output folder.
add_dependencies(programmer_device_tests PICBOOT_M dorvane_data)
