# libFuzzer targets over the programmer's parsers (preset "fuzz", clang). The
# core is built with the fuzzer's coverage and the sanitizers so that a finding
# points into it.
if(DORVANE_FUZZ)
  set(programmer_fuzz_flags -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all)
  target_compile_options(programmer_core PRIVATE ${programmer_fuzz_flags})
  target_compile_options(programmer_image PRIVATE ${programmer_fuzz_flags})
  foreach(target hex_loader options)
    add_executable(fuzz-${target} ${CMAKE_CURRENT_LIST_DIR}/fuzz/${target}_fuzz.cpp)
    target_compile_options(fuzz-${target} PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all)
    target_link_options(fuzz-${target} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(fuzz-${target} PRIVATE programmer_core dorvane_warnings)
    set_target_properties(fuzz-${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz-bin)
  endforeach()
endif()
