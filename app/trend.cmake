# The trend window over the session's sample store.
if(NOT TARGET dorvane_app)
  return()
endif()
target_sources(dorvane_app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/trend_chart.cpp
  ${CMAKE_CURRENT_LIST_DIR}/trend_window.cpp)
target_link_libraries(dorvane_app PUBLIC trend)
