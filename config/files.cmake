# Shared pieces: name comparison, atomic saves, XML load and save, the lists.
target_sources(config PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/atomic_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_stamp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/folder_lock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/program_folder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_compare.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vector_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/xml_cache.cpp
  ${CMAKE_CURRENT_LIST_DIR}/xml_file.cpp)
