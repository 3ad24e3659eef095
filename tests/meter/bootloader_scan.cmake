dorvane_test(meter_bootloader_scan_tests SOURCES bootloader_scan_test.cpp ../link/scripted_service.cpp
  LIBS meter ardv_sim_core LABELS device)
add_dependencies(meter_bootloader_scan_tests ARDVINTFC)
