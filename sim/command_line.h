#pragma once
// The ardv-sim command line.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "sim/service.h"

namespace sim {

struct CommandLine {
  ServiceOptions service;
  std::vector<DeviceSpec> devices;
  std::vector<std::uint32_t> silent;
  std::filesystem::path commands;  // empty: standard input
  bool help = false;
  bool version = false;
};

// Throws std::invalid_argument with a message fit for the user.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

// A unique id: 0x-prefixed hexadecimal or decimal, 32 bits.
std::uint32_t parseUniqueId(const std::string& text);

// ID:TYPE:V1.V2.V3[:BOOTCODE]
DeviceSpec parseDevice(const std::string& text);

extern const char* const kUsage;

}  // namespace sim
