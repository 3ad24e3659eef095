// Device handle I/O over the device service, whichever way its packets
// travel (Unix sockets, or the TCP stream form in Windows test builds).
#include <string.h>

#include "link/handle_io.h"
#include "link/packet_io.h"
#include "link/service_protocol.h"

namespace ardv {

bool WriteFile(Handle device, const std::uint8_t* data, std::uint32_t length, std::uint32_t* written) {
  *written = 0;
  int fd = detail::DescriptorOf(device);
  if (fd < 0 || length > wire::kMaxTransfer) return false;
  std::uint8_t request[wire::kMaxPacket];
  request[0] = wire::kWrite;
  if (length) memcpy(request + 1, data, length);
  std::uint8_t answer[5];
  std::size_t answered = 0;
  if (detail::Transact(fd, request, 1 + length, answer, sizeof answer, &answered) !=
      detail::Exchange::Answered)
    return false;
  if (answered != sizeof answer || answer[0] != wire::kWriteAnswer) return false;
  std::uint32_t taken = wire::GetU32(answer + 1);
  *written = taken < length ? taken : length;
  return taken != 0;
}

bool ReadFile(Handle device, std::uint8_t* buffer, std::uint32_t length, std::uint32_t* read) {
  *read = 0;
  int fd = detail::DescriptorOf(device);
  if (fd < 0) return false;
  if (length > wire::kMaxTransfer) length = wire::kMaxTransfer;
  std::uint8_t request[5];
  request[0] = wire::kRead;
  wire::PutU32(request + 1, length);
  std::uint8_t answer[wire::kMaxPacket];
  std::size_t answered = 0;
  switch (detail::Transact(fd, request, sizeof request, answer, 1 + length, &answered)) {
    case detail::Exchange::Answered:
      break;
    // The driver's way of saying "no reply": a completed read of 0 bytes.
    case detail::Exchange::TimedOut:
    case detail::Exchange::Closed:
      return true;
    case detail::Exchange::Failed:
      return false;
  }
  if (answer[0] != wire::kReadAnswer) return false;
  // A service that answers more than asked is cut, as a short USB read is.
  *read = static_cast<std::uint32_t>(answered - 1 < length ? answered - 1 : length);
  if (*read) memcpy(buffer, answer + 1, *read);
  return true;
}

bool CancelIo(Handle device) {
  return detail::DescriptorOf(device) >= 0;
}

bool CloseHandle(Handle handle) {
  int fd = detail::DescriptorOf(handle);
  return fd >= 0 && detail::CloseDescriptor(fd);
}

}  // namespace ardv
