#pragma once
// A private device directory for one test (mode 0700, removed afterwards),
// made the device directory of the process through ARDV_DEVICE_DIR.
#include <stdlib.h>

#include <filesystem>

#include "platform/testing/scratch_folder.h"

namespace ardv::testing {

class ScratchDeviceDir {
 public:
  ScratchDeviceDir() { setenv("ARDV_DEVICE_DIR", folder_.path().c_str(), 1); }
  ~ScratchDeviceDir() { unsetenv("ARDV_DEVICE_DIR"); }
  ScratchDeviceDir(const ScratchDeviceDir&) = delete;
  ScratchDeviceDir& operator=(const ScratchDeviceDir&) = delete;

  const std::filesystem::path& path() const { return folder_.path(); }

 private:
  platform::fakes::ScratchFolder folder_{"ardv-test"};
};

}  // namespace ardv::testing
