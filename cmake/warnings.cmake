# Warnings for every target of the project; errors in CI (DORVANE_WERROR).
add_library(dorvane_warnings INTERFACE)
target_compile_options(dorvane_warnings INTERFACE
  $<$<CXX_COMPILER_ID:GNU,Clang>:-Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion>
  $<$<AND:$<CXX_COMPILER_ID:GNU,Clang>,$<BOOL:${DORVANE_WERROR}>>:-Werror>
  $<$<CXX_COMPILER_ID:MSVC>:/W4>)
