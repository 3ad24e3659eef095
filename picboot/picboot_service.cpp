// The device-service back end: a handle is one connection to the device's
// object of the device service (its Unix socket on Linux, its TCP stream form
// in the Windows test build); a bootloader packet is one frame written on it,
// and its answer the reply read back on the same connection. The packets
// themselves (retries, answers, records in packets) are the shared exchange's;
// this file gives it the two transfers.
#include <stdio.h>
#include <string.h>

#include "link/handle_io.h"
#include "link/packet_io.h"
#include "link/service_client.h"
#include "link/service_protocol.h"
#include "picboot/packet_exchange.h"
#include "picboot/picboot.h"

namespace {

// A frame of the shared exchange is one transfer of the device service.
static_assert(picboot::kMaxFrame == static_cast<int>(ardv::wire::kMaxTransfer));

bool IsOpen(int32_t handle) {
  return ardv::detail::DescriptorOf(handle) >= 0;
}

int16_t Result(int value) {
  return static_cast<int16_t>(value);
}

// A connection the link shut down after a time-out on this side (or that the
// service closed) carries nothing more: the handle gets a fresh one, so that
// a retry, here or the caller's, reaches the device again. A device that is
// gone leaves the handle as it is, and the next attempt fails.
void RenewIfEnded(int32_t handle) {
  if (ardv::ConnectionEnded(handle)) ardv::ReopenDeviceObject(handle);
}

// The port's context is the caller's handle.
int32_t HandleOf(void* context) {
  return *static_cast<int32_t*>(context);
}

int SendFrame(void* context, const uint8_t* data, uint32_t length) {
  const int32_t handle = HandleOf(context);
  if (!IsOpen(handle)) return PICBOOT_E_HANDLE;
  uint32_t written = 0;
  if (ardv::WriteFile(handle, data, length, &written)) return 1;
  RenewIfEnded(handle);
  return PICBOOT_E_SEND;
}

int ReceiveFrame(void* context, uint8_t* buffer, uint32_t limit) {
  const int32_t handle = HandleOf(context);
  uint32_t got = 0;
  if (!ardv::ReadFile(handle, buffer, limit, &got)) return PICBOOT_E_HANDLE;
  if (got == 0) RenewIfEnded(handle);
  return static_cast<int>(got);
}

}  // namespace

extern "C" {

int32_t PICBOOT_CALL OpenPIC(int32_t deviceId, int32_t /*reserved*/, int32_t side) {
  const char* prefix = nullptr;
  if (side == PICBOOT_OPEN_FIRMWARE) prefix = ardv::wire::kDevicePrefix;
  if (side == PICBOOT_OPEN_BOOTLOADER) prefix = ardv::wire::kBootPrefix;
  if (prefix == nullptr) return PICBOOT_E_ARGUMENT;
  char name[64];
  snprintf(name, sizeof name, "%s%08X", prefix, static_cast<unsigned>(static_cast<uint32_t>(deviceId)));
  const ardv::Handle handle = ardv::OpenDeviceObject(name);
  if (handle == ardv::kInvalidHandle) return PICBOOT_E_NO_DEVICE;
  // Descriptors are small; one that would not fit the 32-bit handle is given up.
  if (handle > INT32_MAX) {
    ardv::CloseHandle(handle);
    return PICBOOT_E_NO_DEVICE;
  }
  return static_cast<int32_t>(handle);
}

int16_t PICBOOT_CALL ClosePIC(int32_t handle) {
  return ardv::CloseHandle(handle) ? 1 : PICBOOT_E_HANDLE;
}

int16_t PICBOOT_CALL SendRawData(int32_t handle, const uint8_t* data, int32_t length) {
  if (data == nullptr || length < 1 || length > static_cast<int>(ardv::wire::kMaxTransfer)) {
    return PICBOOT_E_ARGUMENT;
  }
  if (!IsOpen(handle)) return PICBOOT_E_HANDLE;
  uint32_t written = 0;
  if (!ardv::WriteFile(handle, data, static_cast<uint32_t>(length), &written)) return PICBOOT_E_SEND;
  return Result(static_cast<int>(written));
}

int16_t PICBOOT_CALL ReadRawData(int32_t handle, uint8_t* buffer, uint8_t* gone) {
  if (gone != nullptr) *gone = 0;
  if (buffer == nullptr) return PICBOOT_E_ARGUMENT;
  const int fd = ardv::detail::DescriptorOf(handle);
  if (fd < 0) return PICBOOT_E_HANDLE;
  // The device-service read, by hand: a plain read cannot tell a time-out
  // from a connection that ended, and a trace loop must see the end.
  uint8_t request[5];
  request[0] = ardv::wire::kRead;
  ardv::wire::PutU32(request + 1, PICBOOT_RAW_BUFFER);
  uint8_t answer[1 + PICBOOT_RAW_BUFFER];
  std::size_t answered = 0;
  switch (ardv::detail::Transact(fd, request, sizeof request, answer, sizeof answer, &answered)) {
    case ardv::detail::Exchange::Answered:
      break;
    case ardv::detail::Exchange::TimedOut:
      return 0;
    case ardv::detail::Exchange::Closed:
      if (gone != nullptr) *gone = 1;
      return 0;
    case ardv::detail::Exchange::Failed:
      return PICBOOT_E_HANDLE;
  }
  if (answered == 0 || answer[0] != ardv::wire::kReadAnswer) return PICBOOT_E_ANSWER;
  std::size_t n = answered - 1;
  if (n > PICBOOT_RAW_BUFFER) n = PICBOOT_RAW_BUFFER;
  memcpy(buffer, answer + 1, n);
  return Result(static_cast<int>(n));
}

int16_t PICBOOT_CALL SendGetPacket(int32_t handle, uint8_t* packet, int32_t sendLength, int32_t receiveLimit,
                                   int32_t retries) {
  const picboot::Port port{&handle, SendFrame, ReceiveFrame};
  return Result(picboot::ExchangePacket(port, packet, sendLength, receiveLimit, retries));
}

int16_t PICBOOT_CALL ReadPIC(int32_t handle, const BootRecord* record, uint8_t* data) {
  const picboot::Port port{&handle, SendFrame, ReceiveFrame};
  return Result(picboot::ReadRecord(port, record, data));
}

int16_t PICBOOT_CALL WritePIC(int32_t handle, const BootRecord* record, const uint8_t* data) {
  const picboot::Port port{&handle, SendFrame, ReceiveFrame};
  return Result(picboot::WriteRecord(port, record, data));
}

}  // extern "C"
