target_sources(meter PRIVATE ${CMAKE_CURRENT_LIST_DIR}/device_scan.cpp)

add_executable(ardv-list ${CMAKE_CURRENT_LIST_DIR}/ardv_list_main.cpp)
target_link_libraries(ardv-list PRIVATE meter dorvane_warnings)
# The program loads the link library at run time from its own folder.
add_dependencies(ardv-list ARDVINTFC)
