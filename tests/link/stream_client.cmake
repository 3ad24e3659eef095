# The link library and the bootloader library over the device service's TCP
# stream form, as the Windows test build uses them, here against the
# simulator: their shared code built with the stream client.
dorvane_test(link_stream_client_tests
  SOURCES stream_client_test.cpp
    ${PROJECT_SOURCE_DIR}/link/ardvintfc_service.cpp
    ${PROJECT_SOURCE_DIR}/picboot/picboot_service.cpp
  LIBS picboot_exchange ardv_stream_client ardv_sim_core
  LABELS device)
