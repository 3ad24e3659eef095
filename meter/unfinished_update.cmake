# Finding an unfinished firmware update and planning its finish, for every front.
target_sources(meter PRIVATE ${CMAKE_CURRENT_LIST_DIR}/unfinished_update.cpp)
