# The firmware update's journal on disk; its HEX file's SHA-256 comes from libcrypto.
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
target_sources(meter PRIVATE ${CMAKE_CURRENT_LIST_DIR}/update_journal.cpp)
target_link_libraries(meter PRIVATE OpenSSL::Crypto)
