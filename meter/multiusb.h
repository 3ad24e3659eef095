#pragma once
// MULTIUSB: the link session with one meter and its request/reply frame
// exchange. A session is a write handle and a read handle on the same device;
// no handle survives a command. The only error state is the session's sticky
// TimeOut flag: once a read came back empty, reads are skipped (zeros, no I/O,
// no message) until the device list clears the flag.
#include <cstdint>
#include <string>
#include <vector>

#include "link/device_handle.h"
#include "meter/link_library.h"
#include "meter/message_lookup.h"
#include "meter/session_state.h"
#include "platform/prompter.h"

namespace meter {

class Multiusb {
 public:
  Multiusb(SessionState& session, platform::Prompter& prompter, MessageLookup lookup, LinkLibrary& link);
  ~Multiusb();
  Multiusb(const Multiusb&) = delete;
  Multiusb& operator=(const Multiusb&) = delete;

  // Opens a fresh session on the device; false when either open failed.
  bool UsbOpen(std::int32_t uniqueId);
  // Closes both handles; harmless on a closed session.
  void UsbClose();
  // Writes the first `count` values of `frame` as one frame, at most 3 attempts.
  void UsbWriteFrame(const std::vector<int>& frame, int count);
  // Reads a reply of exactly `count` bytes (missing bytes are 0). An empty
  // reply closes the session, shows `prompt` if asked, and sets TimeOut.
  std::vector<std::uint8_t> UsbReadFrame(int count, const std::string& prompt, bool showPrompt,
                                         const std::string& caption);

  // The command cycle on the selected meter (UsbId): open, write the 9-byte
  // frame, look up the failure message, read `replyLength` bytes, close.
  std::vector<std::uint8_t> Exchange(const std::vector<int>& frame, int replyLength, const std::string& failureKey);
  // The same cycle on `uniqueId` with no message at all (the device list's probe).
  std::vector<std::uint8_t> Probe(std::int32_t uniqueId, const std::vector<int>& frame, int replyLength);
  // Open, write `count` values, close: no read (the reset).
  void SendOnly(const std::vector<int>& frame, int count);

  ardv::Handle writeHandle() const { return writeHandle_; }
  ardv::Handle readHandle() const { return readHandle_; }

 private:
  SessionState& session_;
  platform::Prompter& prompter_;
  MessageLookup lookup_;
  LinkLibrary& link_;
  ardv::Handle writeHandle_ = ardv::kClosedHandle;
  ardv::Handle readHandle_ = ardv::kClosedHandle;
};

}  // namespace meter
