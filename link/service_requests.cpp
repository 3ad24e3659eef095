// What every form of the device service's client shares: the time limit of
// its waits and the control device's request.
#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include "link/packet_io.h"
#include "link/service_client.h"
#include "link/service_protocol.h"

namespace ardv {

namespace {
constexpr int kDefaultTimeoutMs = 2000;
// An hour in microseconds, 3600000000, overflows a 32-bit int, so widen before multiplying.
constexpr long kMaxTimeoutMs = 3600000;
}  // namespace

int IoTimeoutMs() {
  const char* text = getenv("ARDV_IO_TIMEOUT_MS");
  if (!text || !*text) return kDefaultTimeoutMs;
  char* end = nullptr;
  errno = 0;
  long value = strtol(text, &end, 10);
  // The end check refuses "500ms" and errno an overflow; a value out of range is not clamped, so
  // 3600001 gives 2000.
  if (errno != 0 || *end != '\0' || value < 1 || value > kMaxTimeoutMs) return kDefaultTimeoutMs;
  return static_cast<int>(value);
}

bool DeviceIoControl(Handle control, std::uint32_t code, const std::uint8_t input[4],
                     std::uint8_t output[4]) {
  int fd = detail::DescriptorOf(control);
  if (fd < 0) return false;
  std::uint8_t request[wire::kControlMessageSize];
  // Low byte first: 0x220004 goes out as 04 00 22 00, with the input behind it.
  wire::PutU32(request, code);
  memcpy(request + 4, input, 4);
  std::uint8_t answer[wire::kControlMessageSize];
  std::size_t answered = 0;
  if (detail::Transact(fd, request, sizeof request, answer, sizeof answer, &answered) !=
      detail::Exchange::Answered)
    return false;
  // The length is checked first, since a short answer leaves part of the buffer unset. The output
  // is written only on success.
  if (answered != sizeof answer || wire::GetU32(answer) != 0) return false;
  memcpy(output, answer + 4, 4);
  return true;
}

}  // namespace ardv
