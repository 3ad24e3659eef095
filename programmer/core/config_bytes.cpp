/*
 * Holds the fixed table of configuration writes for each device name and the rule for which device
 * gives up at its first failing write.
 */
#include "programmer/core/config_bytes.h"

#include <map>

namespace programmer {

std::vector<ConfigWrite> ConfigBytesFor(const std::string& device) {
  // Built once, on the first call; callers get a copy of their row, so changing it leaves the
  // table as it is.
  static const std::map<std::string, std::vector<ConfigWrite>> table{
      {"K-NODEPILE", {{0x300002, 0x0D}, {0x300003, 0x0F}}},
      {"K-NODE5-12", {{0x300002, 0x01}, {0x300003, 0x0F}}},
      {"K-NODE", {{0x300002, 0x03}, {0x300003, 0x0F}}},
      {"K-NODE12-24", {{0x300002, 0x07}, {0x300003, 0x0F}}},
      {"K-REC", {{0x300002, 0x1F}, {0x300003, 0x0F}, {0x300005, 0x83}}},
      {"DORVANE", {{0x300002, 0x19}, {0x300003, 0x0F}}},
      {"K-MOTOR", {{0x300002, 0x1F}, {0x300003, 0x0F}}},
  };
  const auto row = table.find(device);
  return row == table.end() ? std::vector<ConfigWrite>{} : row->second;
}

bool StopsAtFirstConfigFailure(const std::string& device) {
  return device == "K-MOTOR";
}

}  // namespace programmer
