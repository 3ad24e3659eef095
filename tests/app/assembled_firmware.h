#pragma once
// The firmware 1.64 test image, assembled by gpasm from its source into the
// HEX file `hex` (its folder made first), for the tests that update a
// simulated meter.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace app::testing {

inline std::filesystem::path AssembleFirmware164(const std::filesystem::path& hex) {
  std::filesystem::create_directories(hex.parent_path());
  const auto source = std::filesystem::path(DORVANE_SOURCE_DIR) / "tests/app/fixtures/firmware_164.asm";
  const std::string command = "gpasm -q -o '" + hex.string() + "' '" + source.string() + "' >/dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << "gpasm (gputils) is needed: tools/install-deps.sh";
  return hex;
}

}  // namespace app::testing
