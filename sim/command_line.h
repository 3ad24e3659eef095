#pragma once
// The ardv-sim command line.
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "sim/service.h"

namespace sim {

struct CommandLine {
  ServiceOptions service;
  std::vector<DeviceSpec> devices;
  std::vector<std::uint32_t> silent;
  std::vector<std::pair<std::uint32_t, Fault>> faults;  // in the order given
  std::filesystem::path commands;                       // empty: standard input
  bool help = false;
  bool version = false;
};

// Throws std::invalid_argument with a message fit for the user.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

// A unique id: 0x-prefixed hexadecimal or decimal, 32 bits.
std::uint32_t parseUniqueId(const std::string& text);

// ID:TYPE:V1.V2.V3[:BOOTCODE]
DeviceSpec parseDevice(const std::string& text);

// A fault from its name and its numbers: the count of frames let through
// (decimal, default 0) and optionally the count of frames it lasts (default
// 0: until cleared); for stuck-eeprom the EEPROM address instead (0x-prefixed
// hexadecimal or decimal, required).
Fault parseFault(const std::string& kind, const std::vector<std::string>& numbers);

extern const char* const kUsage;

}  // namespace sim
