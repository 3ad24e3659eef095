#pragma once
// Messages without a window: each one a line on a stream (standard error in
// batch runs), and no file dialog.
#include <ostream>

#include "platform/prompter.h"
#include "programmer/core/programmer_view.h"

namespace programmer {

class StreamPrompter : public platform::Prompter {
 public:
  explicit StreamPrompter(std::ostream& out) : out_(out) {}
  platform::Answer show(const platform::Message& message) override;
  // Says that a file must be named on the command line; nothing is chosen.
  std::optional<std::string> openFile(const platform::FileDialog& dialog) override;
  std::optional<std::string> saveFile(const platform::FileDialog& dialog) override;

 private:
  std::ostream& out_;
};

// The status line as lines on a stream; no progress bar, never closed.
class StreamView : public ProgrammerView {
 public:
  explicit StreamView(std::ostream& out) : out_(out) {}
  void setStatus(const std::string& text) override;
  void setProgressVisible(bool) override {}
  void setProgressRange(int) override {}
  void setProgressValue(int) override {}
  void processEvents() override {}
  bool closed() const override { return false; }
  void setClosable(bool) override {}

 private:
  std::ostream& out_;
};

}  // namespace programmer
