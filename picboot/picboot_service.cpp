// The device-service back end: a handle is one connection to the device's
// object of the device service (its Unix socket on Linux, its TCP stream form
// in the Windows test build); a bootloader packet is one frame written on it,
// and its answer the reply read back on the same connection.
#include <stdio.h>
#include <string.h>

#include "link/handle_io.h"
#include "link/packet_io.h"
#include "link/service_client.h"
#include "link/service_protocol.h"
#include "picboot/boot_packet.h"
#include "picboot/picboot.h"

namespace {

constexpr std::size_t kPacketBuffer = PICBOOT_HEADER_SIZE + PICBOOT_MAX_PACKET_DATA;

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

// One attempt: the packet out, its answer back into `answer`. The count of
// answer bytes, 0 for no answer, or PICBOOT_E_SEND / PICBOOT_E_HANDLE.
int SendOnce(int32_t handle, const uint8_t* packet, uint32_t sendLength, uint8_t* answer, uint32_t limit) {
  uint32_t written = 0;
  if (!ardv::WriteFile(handle, packet, sendLength, &written)) {
    RenewIfEnded(handle);
    return PICBOOT_E_SEND;
  }
  uint32_t got = 0;
  if (!ardv::ReadFile(handle, answer, limit, &got)) return PICBOOT_E_HANDLE;
  if (got == 0) RenewIfEnded(handle);
  return static_cast<int>(got);
}

int Exchange(int32_t handle, uint8_t* packet, int sendLength, int receiveLimit, int retries) {
  if (packet == nullptr || sendLength < 1 || receiveLimit < 1 || retries < 0) return PICBOOT_E_ARGUMENT;
  if (sendLength > static_cast<int>(ardv::wire::kMaxTransfer)) return PICBOOT_E_ARGUMENT;
  if (receiveLimit > static_cast<int>(ardv::wire::kMaxTransfer)) receiveLimit = ardv::wire::kMaxTransfer;
  if (!IsOpen(handle)) return PICBOOT_E_HANDLE;
  // The answer lands in the caller's buffer, so the request is kept apart
  // for the attempts after the first.
  uint8_t request[ardv::wire::kMaxTransfer];
  memcpy(request, packet, static_cast<std::size_t>(sendLength));
  uint8_t answer[ardv::wire::kMaxTransfer];
  int failure = PICBOOT_E_TIMEOUT;
  for (int attempt = 0; attempt <= retries; ++attempt) {
    const int got = SendOnce(handle, request, static_cast<uint32_t>(sendLength), answer,
                             static_cast<uint32_t>(receiveLimit));
    if (got == PICBOOT_E_HANDLE) return got;
    if (got <= 0) {
      failure = got == 0 ? PICBOOT_E_TIMEOUT : got;
      continue;
    }
    memcpy(packet, answer, static_cast<std::size_t>(got));
    return picboot::ClassifyAnswer(request[0], answer, static_cast<std::size_t>(got));
  }
  return failure;
}

// Every packet's address must fit the header's 24 bits.
bool ValidRecord(const BootRecord* record, const void* data) {
  if (record == nullptr || data == nullptr || record->Length == 0) return false;
  const std::uint64_t last =
      std::uint64_t{record->Address} + picboot::AddressAfter(0, record->Length - 1u, record->BytesPerAddr);
  return last <= picboot::kMaxAddress;
}

int ReadVersion(int32_t handle, const BootRecord& record, uint8_t* data) {
  uint8_t packet[kPacketBuffer];
  picboot::PutHeader(packet, PICBOOT_READ_VERSION, 2, 0);
  const int got = Exchange(handle, packet, PICBOOT_HEADER_SIZE, sizeof packet, record.Retries);
  if (got < 0) return got;
  if (got < 4) return PICBOOT_E_ANSWER;
  const int n = record.Length < 2 ? record.Length : 2;
  memcpy(data, packet + 2, static_cast<std::size_t>(n));
  return n;
}

int ReadChunk(int32_t handle, const BootRecord& record, std::size_t offset, std::size_t n, uint8_t* data) {
  uint8_t packet[kPacketBuffer];
  uint8_t header[PICBOOT_HEADER_SIZE];
  picboot::PutHeader(header, record.Command, static_cast<uint8_t>(n),
                     picboot::AddressAfter(record.Address, offset, record.BytesPerAddr));
  memcpy(packet, header, sizeof header);
  const int got =
      Exchange(handle, packet, PICBOOT_HEADER_SIZE, static_cast<int>(sizeof packet), record.Retries);
  if (got < 0) return got;
  const auto answered = static_cast<std::size_t>(got);
  if (answered != PICBOOT_HEADER_SIZE + n || !picboot::EchoesHeader(packet, answered, header)) {
    return PICBOOT_E_ANSWER;
  }
  memcpy(data + offset, packet + PICBOOT_HEADER_SIZE, n);
  return static_cast<int>(n);
}

int WriteChunk(int32_t handle, const BootRecord& record, std::size_t offset, std::size_t n,
               const uint8_t* data) {
  uint8_t packet[kPacketBuffer];
  picboot::PutHeader(packet, record.Command, static_cast<uint8_t>(n),
                     picboot::AddressAfter(record.Address, offset, record.BytesPerAddr));
  memcpy(packet + PICBOOT_HEADER_SIZE, data + offset, n);
  const int got = Exchange(handle, packet, static_cast<int>(PICBOOT_HEADER_SIZE + n),
                           static_cast<int>(sizeof packet), record.Retries);
  return got < 0 ? got : static_cast<int>(n);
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
  return Result(Exchange(handle, packet, sendLength, receiveLimit, retries));
}

int16_t PICBOOT_CALL ReadPIC(int32_t handle, const BootRecord* record, uint8_t* data) {
  if (!ValidRecord(record, data) || !picboot::IsReadCommand(record->Command)) return PICBOOT_E_ARGUMENT;
  if (record->Command == PICBOOT_READ_VERSION) return Result(ReadVersion(handle, *record, data));
  const std::size_t chunk = picboot::ChunkSize(0, record->BytesPerAddr);
  if (chunk == 0) return PICBOOT_E_ARGUMENT;
  for (std::size_t offset = 0; offset < record->Length; offset += chunk) {
    const std::size_t n = record->Length - offset < chunk ? record->Length - offset : chunk;
    const int got = ReadChunk(handle, *record, offset, n, data);
    if (got < 0) return Result(got);
  }
  return record->Length;
}

int16_t PICBOOT_CALL WritePIC(int32_t handle, const BootRecord* record, const uint8_t* data) {
  if (!ValidRecord(record, data) || !picboot::IsWriteCommand(record->Command)) return PICBOOT_E_ARGUMENT;
  const std::size_t chunk = picboot::ChunkSize(record->BlockSize, record->BytesPerAddr);
  if (chunk == 0) return PICBOOT_E_ARGUMENT;
  for (std::size_t offset = 0; offset < record->Length; offset += chunk) {
    const std::size_t n = record->Length - offset < chunk ? record->Length - offset : chunk;
    const int put = WriteChunk(handle, *record, offset, n, data);
    if (put < 0) return Result(put);
  }
  return record->Length;
}

}  // extern "C"
