# The production report's lines and file, free of Qt so that tests compare it
# with a golden file.
add_library(production_report STATIC ${CMAKE_CURRENT_LIST_DIR}/production_report.cpp)
target_include_directories(production_report PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(production_report PUBLIC config meter PRIVATE dorvane_warnings)
