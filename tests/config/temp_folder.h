#pragma once
// A fresh folder per test, removed afterwards, with helpers to write and read
// whole files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/testing/scratch_folder.h"

namespace config::testing {

using platform::fakes::ReadAll;

class TempFolder {
 public:
  const std::filesystem::path& Path() const { return folder_.path(); }

  std::filesystem::path Write(const std::string& name, const std::string& bytes) const {
    return WriteTo(Path() / name, bytes);
  }

  static std::filesystem::path WriteTo(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }

 private:
  platform::fakes::ScratchFolder folder_{"dorvane-config"};
};

}  // namespace config::testing
