# The valve tables "Table US.xml" and "Table EU.xml".
target_sources(config PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/valve_fields.cpp
  ${CMAKE_CURRENT_LIST_DIR}/xml_coef_access.cpp)
