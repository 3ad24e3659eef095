# Session, start-up, the device list, the maintenance screen with its
# calibration frame, the About box.
target_sources(dorvane_app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/about_box.cpp
  ${CMAKE_CURRENT_LIST_DIR}/band_labels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/calibration_chart.cpp
  ${CMAKE_CURRENT_LIST_DIR}/click_label.cpp
  ${CMAKE_CURRENT_LIST_DIR}/combo_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/event_wait.cpp
  ${CMAKE_CURRENT_LIST_DIR}/exchange_progress.cpp
  ${CMAKE_CURRENT_LIST_DIR}/field_check.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frm_connect.cpp
  ${CMAKE_CURRENT_LIST_DIR}/input_gate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_screen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_screen_layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_screen_meter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_screen_read.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_screen_store.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_screen_tables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_screen_validation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_screen_write.cpp
  ${CMAKE_CURRENT_LIST_DIR}/number_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/progress_strip.cpp
  ${CMAKE_CURRENT_LIST_DIR}/session.cpp
  ${CMAKE_CURRENT_LIST_DIR}/setting_box.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings_file_menu.cpp
  ${CMAKE_CURRENT_LIST_DIR}/startup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_close.cpp)
