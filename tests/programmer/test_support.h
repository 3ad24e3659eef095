#pragma once
// A fresh programmer folder per test (with the shipped INI file unless told
// otherwise), and a view that records what the window would show.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/testing/scratch_folder.h"
#include "programmer/core/programmer_view.h"

namespace programmer::testing {

using platform::fakes::ReadAll;

class ProgrammerFolder {
 public:
  explicit ProgrammerFolder(bool withShippedIni = true) {
    if (withShippedIni)
      std::filesystem::copy_file(std::filesystem::path(DORVANE_SOURCE_DIR) / "data" / "fwloader.INI",
                                 Path() / "fwloader.INI");
  }

  const std::filesystem::path& Path() const { return folder_.path(); }
  std::filesystem::path Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path() / name, std::ios::binary) << bytes;
    return Path() / name;
  }
  std::string Read(const std::string& name) const { return ReadAll(Path() / name); }

 private:
  platform::fakes::ScratchFolder folder_{"dorvane-fwloader"};
};

class RecordingView : public ProgrammerView {
 public:
  void setStatus(const std::string& text) override { statuses.push_back(text); }
  void setProgressVisible(bool visible) override { progressVisible = visible; }
  void setProgressRange(int maximum) override { ranges.push_back(maximum); }
  void setProgressValue(int value) override { lastValue = value; }
  void processEvents() override {
    ++events;
    // From then on the user asks to close at every event; the window refuses
    // while it is not closable.
    if (closeAfterEvents >= 0 && events >= closeAfterEvents) (closable ? isClosed : refusedClose) = true;
  }
  bool closed() const override { return isClosed; }
  void setClosable(bool value) override {
    closable = value;
    if (!value) everUnclosable = true;
  }

  std::vector<std::string> statuses;
  std::vector<int> ranges;
  int lastValue = -1;
  bool progressVisible = false;
  int events = 0;
  int closeAfterEvents = -1;
  bool isClosed = false;
  bool closable = true;
  bool everUnclosable = false;
  bool refusedClose = false;
};

}  // namespace programmer::testing
