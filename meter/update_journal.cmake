# The firmware update's journal on disk; its HEX file's SHA-256 comes from
# platform/file_digest.
target_sources(meter PRIVATE ${CMAKE_CURRENT_LIST_DIR}/update_journal.cpp)
