# config.xml: messages, lists, maintenance switch; the meter layer's lookup.
target_sources(config PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/config_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/config_location.cpp
  ${CMAKE_CURRENT_LIST_DIR}/localised_lookup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/message_lookup.cpp)
