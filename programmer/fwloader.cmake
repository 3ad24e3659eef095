# The fwloader program: the Qt window over the core, and the batch run that
# needs no display.
if(DORVANE_WITH_QT)
  find_package(Qt6 REQUIRED COMPONENTS Widgets)
  add_library(programmer_window STATIC
    ${CMAKE_CURRENT_LIST_DIR}/window/frm_main.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window/qt_prompter.cpp)
  set_target_properties(programmer_window PROPERTIES AUTOMOC ON)
  target_link_libraries(programmer_window PUBLIC programmer_core Qt6::Widgets PRIVATE dorvane_warnings)

  add_executable(fwloader ${CMAKE_CURRENT_LIST_DIR}/window/main.cpp)
  target_link_libraries(fwloader PRIVATE programmer_window dorvane_warnings)
  # fwloader loads the bootloader library at its first call; build both.
  if(TARGET PICBOOT_M)
    add_dependencies(fwloader PICBOOT_M)
  endif()
  add_dependencies(fwloader dorvane_data)
endif()
