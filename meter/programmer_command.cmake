# How the programs start the firmware programmer.
target_sources(meter PRIVATE ${CMAKE_CURRENT_LIST_DIR}/programmer_command.cpp)
