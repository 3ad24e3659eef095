dorvane_test(meter_model_tests SOURCES
  byte_split_test.cpp
  parameter_block_test.cpp
  firmware_version_test.cpp
  number_text_test.cpp
  units_test.cpp
  gestion_date_test.cpp
  factory_defaults_test.cpp
  validation_test.cpp
  LIBS meter)
dorvane_test(meter_dorvane_device_tests SOURCES dorvane_device_test.cpp LIBS meter ardv_sim_core LABELS device)
add_dependencies(meter_dorvane_device_tests ARDVINTFC)
