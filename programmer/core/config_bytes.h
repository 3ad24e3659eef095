#pragma once
// The configuration bytes that each known device gets, in the order written.
#include <cstdint>
#include <string>
#include <vector>

namespace programmer {

struct ConfigWrite {
  std::uint32_t address;
  std::uint8_t value;
};

// The row of `device` (upper-cased key); empty for a device not known by name.
std::vector<ConfigWrite> ConfigBytesFor(const std::string& device);

// K-MOTOR stops at its first failing write and names it by step (1, 2); every
// other device makes all its writes and reports a failure as 0/0.
bool StopsAtFirstConfigFailure(const std::string& device);

}  // namespace programmer
