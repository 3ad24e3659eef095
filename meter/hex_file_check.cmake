# The HEX file checked with the programmer's own loader before a meter is
# sent into its boot loader.
target_sources(meter PRIVATE ${CMAKE_CURRENT_LIST_DIR}/hex_file_check.cpp)
target_link_libraries(meter PRIVATE programmer_image)
