# Optimised builds (the package, CI) get the hardening Debian builds its
# packages with: checked string and memory functions, and relocations made
# read-only before the program runs.
if(NOT MSVC AND NOT CMAKE_CROSSCOMPILING)
  add_compile_options($<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE> $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
  add_link_options($<$<NOT:$<CONFIG:Debug>>:LINKER:-z,relro,-z,now>)
endif()
