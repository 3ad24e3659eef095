#pragma once
// A private device directory for one test (mode 0700, removed afterwards),
// made the device directory of the process through ARDV_DEVICE_DIR.
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace ardv::testing {

class ScratchDeviceDir {
 public:
  ScratchDeviceDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ardv-test-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
    setenv("ARDV_DEVICE_DIR", path_.c_str(), 1);
  }
  ~ScratchDeviceDir() {
    unsetenv("ARDV_DEVICE_DIR");
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDeviceDir(const ScratchDeviceDir&) = delete;
  ScratchDeviceDir& operator=(const ScratchDeviceDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace ardv::testing
