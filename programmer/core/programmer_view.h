#pragma once
// What the programming sequence shows while it runs: the status line and the
// progress bar of the window (or, without a window, nothing but the text).
#include <string>

namespace programmer {

class ProgrammerView {
 public:
  virtual ~ProgrammerView() = default;
  virtual void setStatus(const std::string& text) = 0;
  virtual void setProgressVisible(bool visible) = 0;
  virtual void setProgressRange(int maximum) = 0;
  virtual void setProgressValue(int value) = 0;
  // Lets the window handle its pending events, so that it keeps drawing.
  virtual void processEvents() = 0;
  // True once the user has closed the window: the sequence stops.
  virtual bool closed() const = 0;
  // While the flash is erased and programmed, closing would leave the device
  // without firmware: the window refuses to close until this is set again.
  virtual void setClosable(bool closable) = 0;
};

}  // namespace programmer
