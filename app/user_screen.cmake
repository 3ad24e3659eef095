# The user screen, its calibration dialog and the production report window.
if(NOT TARGET dorvane_app)
  return()
endif()
target_sources(dorvane_app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/frm_calibration.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frm_production.cpp
  ${CMAKE_CURRENT_LIST_DIR}/language_menu.cpp
  ${CMAKE_CURRENT_LIST_DIR}/second_screen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/second_screen_layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/second_screen_load.cpp
  ${CMAKE_CURRENT_LIST_DIR}/second_screen_write.cpp)
target_link_libraries(dorvane_app PUBLIC production_report)
