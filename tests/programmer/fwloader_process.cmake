# The fwloader program run as a process; it is built only with Qt.
if(TARGET fwloader)
  dorvane_test(programmer_process_tests SOURCES fwloader_process_test.cpp LIBS programmer_core ardv_sim_core
               LABELS device)
  add_dependencies(programmer_process_tests fwloader PICBOOT_M)
endif()
