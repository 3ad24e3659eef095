# The command set and the meter's parameter model: block and map, version
# rule, units, dates, factory defaults, validation.
target_sources(meter PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ansi_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/byte_split.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dorvane.cpp
  ${CMAKE_CURRENT_LIST_DIR}/factory_defaults.cpp
  ${CMAKE_CURRENT_LIST_DIR}/firmware_version.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gestion_date.cpp
  ${CMAKE_CURRENT_LIST_DIR}/number_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/parameter_block.cpp
  ${CMAKE_CURRENT_LIST_DIR}/units.cpp
  ${CMAKE_CURRENT_LIST_DIR}/validation.cpp)
