#pragma once
// Output compared with a golden file under tests/cli/golden. With
// DORVANE_UPDATE_GOLDEN=1 in the environment the file is written instead, for
// a change of output made on purpose (read the diff before committing it).
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/testing/scratch_folder.h"

namespace cli::testing {

inline void ExpectGolden(const std::string& name, const std::string& actual) {
  const auto file = std::filesystem::path(DORVANE_SOURCE_DIR) / "tests/cli/golden" / name;
  if (const char* update = std::getenv("DORVANE_UPDATE_GOLDEN"); update && std::string(update) == "1") {
    std::ofstream(file, std::ios::binary) << actual;
    return;
  }
  ASSERT_TRUE(std::filesystem::exists(file)) << "no golden file " << file;
  const std::string golden = platform::fakes::ReadAll(file);
  EXPECT_EQ(actual, golden) << "output differs from " << file;
}

}  // namespace cli::testing
