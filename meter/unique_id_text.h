#pragma once
// A meter's unique identifier as the programs write it: eight upper-case
// hexadecimal digits, as in its device names, its backup folder, its journal
// and the commands that name it.
#include <cstdint>
#include <cstdio>
#include <string>

namespace meter {

inline std::string UniqueIdText(std::uint32_t id) {
  char text[9];
  std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(id));
  return text;
}

}  // namespace meter
