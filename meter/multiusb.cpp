#include "meter/multiusb.h"

#include <utility>

#include "link/handle_io.h"

namespace meter {

namespace {
constexpr int kWriteAttempts = 3;

// Marks a command cycle as under way for its whole length, message box included.
class Exchanging {
 public:
  explicit Exchanging(bool& flag) : flag_(flag) { flag_ = true; }
  ~Exchanging() { flag_ = false; }
  Exchanging(const Exchanging&) = delete;
  Exchanging& operator=(const Exchanging&) = delete;

 private:
  bool& flag_;
};

}  // namespace

Multiusb::Multiusb(SessionState& session, platform::Prompter& prompter, MessageLookup lookup,
                   LinkLibrary& link)
    : session_(session), prompter_(prompter), lookup_(std::move(lookup)), link_(link) {}

Multiusb::~Multiusb() {
  UsbClose();
}

bool Multiusb::UsbOpen(std::int32_t uniqueId) {
  UsbClose();
  writeHandle_ = link_.USB_OpenDevice(uniqueId);
  readHandle_ = link_.USB_OpenDevice(uniqueId);
  return writeHandle_ != ardv::kInvalidHandle && readHandle_ != ardv::kInvalidHandle;
}

void Multiusb::UsbClose() {
  // On a closed session these calls meet handle 0 and fail without effect.
  ardv::CancelIo(readHandle_);
  ardv::CloseHandle(readHandle_);
  ardv::CloseHandle(writeHandle_);
  readHandle_ = ardv::kClosedHandle;
  writeHandle_ = ardv::kClosedHandle;
}

bool Multiusb::UsbWriteFrame(const std::vector<int>& frame, int count) {
  if (count <= 0) return false;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count), 0);
  // Values outside 0..255 keep their low byte, as a byte conversion would;
  // positions beyond the frame go out as 0.
  for (std::size_t i = 0; i < bytes.size() && i < frame.size(); ++i)
    bytes[i] = static_cast<std::uint8_t>(frame[i] & 0xFF);
  for (int attempt = 0; attempt < kWriteAttempts; ++attempt) {
    std::uint32_t written = 0;
    if (ardv::WriteFile(writeHandle_, bytes.data(), static_cast<std::uint32_t>(bytes.size()), &written))
      return true;
  }
  return false;
}

std::vector<std::uint8_t> Multiusb::UsbReadFrame(int count, const std::string& prompt, bool showPrompt,
                                                 const std::string& caption) {
  std::vector<std::uint8_t> reply(static_cast<std::size_t>(count > 0 ? count : 0), 0);
  last_.expected = count;
  last_.bytesRead = 0;
  last_.skipped = session_.TimeOut;
  if (session_.TimeOut) return reply;

  std::vector<std::uint8_t> buffer(reply.size(), 0);
  std::uint32_t read = 0;
  // Only the byte count decides; the call's own result is not looked at.
  ardv::ReadFile(readHandle_, buffer.data(), static_cast<std::uint32_t>(buffer.size()), &read);
  if (read == 0) {
    // The session is gone before the user sees the message.
    ardv::CloseHandle(readHandle_);
    ardv::CloseHandle(writeHandle_);
    readHandle_ = ardv::kClosedHandle;
    writeHandle_ = ardv::kClosedHandle;
    // Set before the message box: its event loop may start other exchanges,
    // which must find the meter missing already.
    session_.TimeOut = true;
    if (showPrompt && prompt_) prompter_.show({prompt, caption, platform::Icon::None, platform::Buttons::Ok});
    return reply;
  }
  last_.bytesRead = static_cast<int>(read);
  last_.echo = buffer[0];
  for (std::size_t i = 0; i < read && i < reply.size(); ++i) reply[i] = buffer[i];
  session_.TimeOut = false;
  return reply;
}

std::vector<std::uint8_t> Multiusb::Exchange(const std::vector<int>& frame, int replyLength,
                                             const std::string& failureKey) {
  if (exchanging_) return Refused(replyLength);
  Exchanging under(exchanging_);
  last_ = LastExchange{};
  last_.opened = UsbOpen(session_.UsbId);
  last_.written = UsbWriteFrame(frame, 9);
  // Looked up on every command, before the read, whether or not it fails.
  const std::string prompt = lookup_ ? lookup_(kLanguage, failureKey, "") : std::string();
  auto reply = UsbReadFrame(replyLength, prompt, true, "");
  UsbClose();
  return reply;
}

std::vector<std::uint8_t> Multiusb::Probe(std::int32_t uniqueId, const std::vector<int>& frame,
                                          int replyLength) {
  if (exchanging_) return Refused(replyLength);
  Exchanging under(exchanging_);
  last_ = LastExchange{};
  last_.opened = UsbOpen(uniqueId);
  last_.written = UsbWriteFrame(frame, 9);
  auto reply = UsbReadFrame(replyLength, "", false, "");
  UsbClose();
  return reply;
}

void Multiusb::SendOnly(const std::vector<int>& frame, int count) {
  if (exchanging_) {
    Refused(0);
    return;
  }
  Exchanging under(exchanging_);
  last_ = LastExchange{};
  last_.opened = UsbOpen(session_.UsbId);
  last_.written = UsbWriteFrame(frame, count);
  UsbClose();
}

std::vector<std::uint8_t> Multiusb::Refused(int replyLength) {
  last_ = LastExchange{};
  last_.refused = true;
  last_.expected = replyLength;
  return std::vector<std::uint8_t>(static_cast<std::size_t>(replyLength > 0 ? replyLength : 0), 0);
}

}  // namespace meter
