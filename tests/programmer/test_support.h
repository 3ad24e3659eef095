#pragma once
// A fresh programmer folder per test (with the shipped INI file unless told
// otherwise), and a view that records what the window would show.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "programmer/core/programmer_view.h"

namespace programmer::testing {

inline std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ProgrammerFolder {
 public:
  explicit ProgrammerFolder(bool withShippedIni = true) {
    std::random_device seed;
    path_ = std::filesystem::temp_directory_path() / ("dorvane-fwloader-" + std::to_string(seed()));
    std::filesystem::create_directories(path_);
    if (withShippedIni)
      std::filesystem::copy_file(std::filesystem::path(DORVANE_SOURCE_DIR) / "data" / "fwloader.INI",
                                 path_ / "fwloader.INI");
  }
  ~ProgrammerFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ProgrammerFolder(const ProgrammerFolder&) = delete;
  ProgrammerFolder& operator=(const ProgrammerFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path_ / name, std::ios::binary) << bytes;
    return path_ / name;
  }
  std::string Read(const std::string& name) const { return ReadAll(path_ / name); }

 private:
  std::filesystem::path path_;
};

class RecordingView : public ProgrammerView {
 public:
  void setStatus(const std::string& text) override { statuses.push_back(text); }
  void setProgressVisible(bool visible) override { progressVisible = visible; }
  void setProgressRange(int maximum) override { ranges.push_back(maximum); }
  void setProgressValue(int value) override { lastValue = value; }
  void processEvents() override {
    ++events;
    if (closeAfterEvents >= 0 && events >= closeAfterEvents) isClosed = true;
  }
  bool closed() const override { return isClosed; }

  std::vector<std::string> statuses;
  std::vector<int> ranges;
  int lastValue = -1;
  bool progressVisible = false;
  int events = 0;
  int closeAfterEvents = -1;
  bool isClosed = false;
};

}  // namespace programmer::testing
