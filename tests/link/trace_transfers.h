#pragma once
// Reading a device service's trace back in a test.
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace ardv::testing {

// The frames written to (W) or the answers read from (R) one device, as the
// trace's hex texts ("F0 00 00 ..."; "" for a time-out).
inline std::vector<std::string> TraceTransfers(const std::vector<std::string>& trace, std::uint32_t id,
                                               char direction) {
  char idText[16];
  std::snprintf(idText, sizeof idText, "%08X", id);
  std::vector<std::string> found;
  for (const auto& line : trace) {
    std::istringstream in(line);
    std::string at, lineId, channel, dir;
    in >> at >> lineId >> channel >> dir;
    if (lineId != idText || dir.size() != 1 || dir[0] != direction) continue;
    std::string rest;
    std::getline(in, rest);
    found.push_back(rest.empty() ? rest : rest.substr(1));
  }
  return found;
}

}  // namespace ardv::testing
