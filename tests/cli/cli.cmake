# Whole dorvane-cli command lines against the in-process simulator, run in the
# test's process through cli::Run; and a few through the program itself, to
# check what its main adds.
dorvane_test(cli_tests SOURCES
  command_table_test.cpp
  confirmation_test.cpp
  factory_values_test.cpp
  log_command_test.cpp
  meter_faults_test.cpp
  meter_owner_test.cpp
  monitor_test.cpp
  program_test.cpp
  records_test.cpp
  settings_commands_test.cpp
  LIBS cli_core ardv_sim_core
  LABELS device)
add_dependencies(cli_tests ARDVINTFC dorvane-cli dorvane_data)

# update and recover start the real fwloader, which is built only with Qt.
if(TARGET fwloader)
  dorvane_test(cli_programmer_tests SOURCES update_test.cpp recover_test.cpp fwloader_owner_test.cpp fleet_update_test.cpp LIBS cli_core ardv_sim_core
               LABELS device)
  add_dependencies(cli_programmer_tests ARDVINTFC dorvane-cli dorvane_data fwloader PICBOOT_M)
endif()
