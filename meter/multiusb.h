#pragma once
// MULTIUSB: the link session with one meter and its request/reply frame
// exchange. A session is a write handle and a read handle on the same device;
// no handle survives a command. The only error state is the session's sticky
// TimeOut flag: once a read came back empty, reads are skipped (zeros, no I/O,
// no message) until the device list clears the flag.
//
// Beside the flag, the session keeps what became of the last exchange, so
// that an operation can stop at the first lost reply, and one guard: while an
// exchange or an operation is under way (its message box or its pause lets
// the event loop run), a command cycle started from the event loop sends
// nothing and a timer tick asks Busy() and does nothing.
#include <cstdint>
#include <string>
#include <vector>

#include "link/device_handle.h"
#include "meter/link_library.h"
#include "meter/message_lookup.h"
#include "meter/session_state.h"
#include "platform/prompter.h"

namespace meter {

// What became of the last command cycle.
struct LastExchange {
  bool refused = false;  // another exchange was under way: nothing was sent
  bool opened = false;   // both handles opened
  bool written = false;  // the request frame went out
  bool skipped = false;  // TimeOut was set: the reply was not read
  int bytesRead = 0;     // bytes of the reply (0: no answer)
  int expected = 0;      // bytes the command's reply has
  int echo = -1;         // byte 0 of the reply, which names the request it answers
  // A full reply came back.
  bool answered() const { return !refused && !skipped && expected > 0 && bytesRead >= expected; }
};

class Multiusb {
 public:
  // Marks the link as busy for its lifetime; holds nest.
  class Hold {
   public:
    explicit Hold(Multiusb& usb) : usb_(usb) { ++usb_.holds_; }
    ~Hold() { --usb_.holds_; }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

   private:
    Multiusb& usb_;
  };
  // While one lives, a time-out shows no message box: the operation that
  // made it reports its own result instead.
  class Quiet {
   public:
    explicit Quiet(Multiusb& usb) : usb_(usb), before_(usb.prompt_) { usb_.prompt_ = false; }
    ~Quiet() { usb_.prompt_ = before_; }
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;

   private:
    Multiusb& usb_;
    bool before_;
  };

  Multiusb(SessionState& session, platform::Prompter& prompter, MessageLookup lookup, LinkLibrary& link);
  ~Multiusb();
  Multiusb(const Multiusb&) = delete;
  Multiusb& operator=(const Multiusb&) = delete;

  // Opens a fresh session on the device; false when either open failed.
  bool UsbOpen(std::int32_t uniqueId);
  // Closes both handles; harmless on a closed session.
  void UsbClose();
  // Writes the first `count` values of `frame` as one frame, at most 3
  // attempts; true when one attempt went through.
  bool UsbWriteFrame(const std::vector<int>& frame, int count);
  // Reads a reply of exactly `count` bytes (missing bytes are 0). An empty
  // reply closes the session, sets TimeOut and then shows `prompt` if asked,
  // so that nothing started from that message box finds the flag clear.
  std::vector<std::uint8_t> UsbReadFrame(int count, const std::string& prompt, bool showPrompt,
                                         const std::string& caption);

  // The command cycle on the selected meter (UsbId): open, write the 9-byte
  // frame, look up the failure message, read `replyLength` bytes, close.
  std::vector<std::uint8_t> Exchange(const std::vector<int>& frame, int replyLength,
                                     const std::string& failureKey);
  // An exchange started while another one is under way (from the event loop
  // of its message box) sends nothing and gives zeros; TimeOut stays as it is.
  // The same cycle on `uniqueId` with no message at all (the device list's probe).
  std::vector<std::uint8_t> Probe(std::int32_t uniqueId, const std::vector<int>& frame, int replyLength);
  // Open, write `count` values, close: no read (the reset).
  void SendOnly(const std::vector<int>& frame, int count);

  const LastExchange& last() const { return last_; }
  // An exchange or an operation is under way.
  bool Busy() const { return holds_ > 0 || exchanging_; }

  ardv::Handle writeHandle() const { return writeHandle_; }
  ardv::Handle readHandle() const { return readHandle_; }

 private:
  SessionState& session_;
  platform::Prompter& prompter_;
  MessageLookup lookup_;
  LinkLibrary& link_;
  ardv::Handle writeHandle_ = ardv::kClosedHandle;
  ardv::Handle readHandle_ = ardv::kClosedHandle;
  std::vector<std::uint8_t> Refused(int replyLength);

  LastExchange last_;
  int holds_ = 0;
  bool exchanging_ = false;
  bool prompt_ = true;
};

}  // namespace meter
