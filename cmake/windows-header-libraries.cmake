# CLI11 and nlohmann-json are headers only: the Windows build takes Debian's
# copies (libcli11-dev, nlohmann-json3-dev), but through a folder that holds
# just those two header trees. Their own CMake packages would put /usr/include
# on the include path, where the host's C library headers would shadow
# mingw-w64's.
set(header_root ${CMAKE_BINARY_DIR}/header-libraries)
foreach(tree CLI nlohmann)
  if(NOT EXISTS /usr/include/${tree})
    message(FATAL_ERROR "/usr/include/${tree} is missing (tools/install-deps.sh)")
  endif()
  file(MAKE_DIRECTORY ${header_root})
  file(CREATE_LINK /usr/include/${tree} ${header_root}/${tree} SYMBOLIC)
endforeach()
foreach(target CLI11::CLI11 nlohmann_json::nlohmann_json)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${header_root})
endforeach()
set(CLI11_FOUND TRUE)
set(nlohmann_json_FOUND TRUE)
