#include "meter/multiusb.h"

#include <utility>

#include "link/handle_io.h"

namespace meter {

namespace {
constexpr int kWriteAttempts = 3;
}

Multiusb::Multiusb(SessionState& session, platform::Prompter& prompter, MessageLookup lookup, LinkLibrary& link)
    : session_(session), prompter_(prompter), lookup_(std::move(lookup)), link_(link) {}

Multiusb::~Multiusb() { UsbClose(); }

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

void Multiusb::UsbWriteFrame(const std::vector<int>& frame, int count) {
  if (count <= 0) return;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count), 0);
  // Values outside 0..255 keep their low byte, as a byte conversion would;
  // positions beyond the frame go out as 0.
  for (std::size_t i = 0; i < bytes.size() && i < frame.size(); ++i)
    bytes[i] = static_cast<std::uint8_t>(frame[i] & 0xFF);
  for (int attempt = 0; attempt < kWriteAttempts; ++attempt) {
    std::uint32_t written = 0;
    if (ardv::WriteFile(writeHandle_, bytes.data(), static_cast<std::uint32_t>(bytes.size()), &written)) return;
  }
}

std::vector<std::uint8_t> Multiusb::UsbReadFrame(int count, const std::string& prompt, bool showPrompt,
                                                 const std::string& caption) {
  std::vector<std::uint8_t> reply(static_cast<std::size_t>(count > 0 ? count : 0), 0);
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
    if (showPrompt) prompter_.show({prompt, caption, platform::Icon::None, platform::Buttons::Ok});
    session_.TimeOut = true;
    return reply;
  }
  for (std::size_t i = 0; i < read && i < reply.size(); ++i) reply[i] = buffer[i];
  session_.TimeOut = false;
  return reply;
}

std::vector<std::uint8_t> Multiusb::Exchange(const std::vector<int>& frame, int replyLength,
                                             const std::string& failureKey) {
  UsbOpen(session_.UsbId);
  UsbWriteFrame(frame, 9);
  // Looked up on every command, before the read, whether or not it fails.
  const std::string prompt = lookup_ ? lookup_(kLanguage, failureKey, "") : std::string();
  auto reply = UsbReadFrame(replyLength, prompt, true, "");
  UsbClose();
  return reply;
}

std::vector<std::uint8_t> Multiusb::Probe(std::int32_t uniqueId, const std::vector<int>& frame, int replyLength) {
  UsbOpen(uniqueId);
  UsbWriteFrame(frame, 9);
  auto reply = UsbReadFrame(replyLength, "", false, "");
  UsbClose();
  return reply;
}

void Multiusb::SendOnly(const std::vector<int>& frame, int count) {
  UsbOpen(session_.UsbId);
  UsbWriteFrame(frame, count);
  UsbClose();
}

}  // namespace meter
