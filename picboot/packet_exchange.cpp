/*
 * Carries bootloader packets over the two callbacks of a Port and splits a record's transfer into
 * such packets. ReadRecord and WriteRecord check the record, then step through it chunk by chunk.
 * ReadChunk and WriteChunk build each packet and pass it to ExchangePacket, which sends it, waits
 * for the answer and retries. One buffer carries the request in and the answer out. A negative
 * code from any level ends the transfer, and chunks already done are not undone.
 */
#include "picboot/packet_exchange.h"

#include <string.h>

#include "picboot/boot_packet.h"

namespace picboot {

namespace {

constexpr std::size_t kPacketBuffer = PICBOOT_HEADER_SIZE + PICBOOT_MAX_PACKET_DATA;

// One attempt: the count of answer bytes, 0 for no answer, PICBOOT_E_SEND or
// PICBOOT_E_HANDLE.
int SendOnce(const Port& port, const std::uint8_t* packet, int sendLength, std::uint8_t* answer, int limit) {
  const int sent = port.send(port.context, packet, static_cast<std::uint32_t>(sendLength));
  // After a failed send there is no answer to wait for, so the receive and its time limit are
  // skipped.
  if (sent < 0) return sent;
  return port.receive(port.context, answer, static_cast<std::uint32_t>(limit));
}

// Every packet's address must fit the header's 24 bits.
bool ValidRecord(const BootRecord* record, const void* data) {
  if (record == nullptr || data == nullptr || record->Length == 0) return false;
  // Summed in 64 bits so that a large Address cannot wrap round to a small one. Address 0xFFFFFF
  // with Length 2 fails at one byte per address but passes at two, where both bytes share that
  // address.
  const std::uint64_t last =
      std::uint64_t{record->Address} + AddressAfter(0, record->Length - 1u, record->BytesPerAddr);
  return last <= kMaxAddress;
}

int ReadVersion(const Port& port, const BootRecord& record, std::uint8_t* data) {
  std::uint8_t packet[kPacketBuffer];
  PutHeader(packet, PICBOOT_READ_VERSION, 2, 0);
  const int got = ExchangePacket(port, packet, PICBOOT_HEADER_SIZE, sizeof packet, record.Retries);
  if (got < 0) return got;
  // The two version bytes sit at offsets 2 and 3, where other packets carry the address, so four
  // bytes are enough and no full header is expected.
  if (got < 4) return PICBOOT_E_ANSWER;
  // A Length of 1 copies one byte, so a one-byte buffer is not overrun; a larger Length still
  // yields two.
  const int n = record.Length < 2 ? record.Length : 2;
  memcpy(data, packet + 2, static_cast<std::size_t>(n));
  return n;
}

int ReadChunk(const Port& port, const BootRecord& record, std::size_t offset, std::size_t n,
              std::uint8_t* data) {
  std::uint8_t packet[kPacketBuffer];
  // Kept apart because ExchangePacket overwrites the packet with the answer, and the echo check
  // needs the header as sent.
  std::uint8_t header[PICBOOT_HEADER_SIZE];
  PutHeader(header, record.Command, static_cast<std::uint8_t>(n),
            AddressAfter(record.Address, offset, record.BytesPerAddr));
  memcpy(packet, header, sizeof header);
  const int got =
      ExchangePacket(port, packet, PICBOOT_HEADER_SIZE, static_cast<int>(sizeof packet), record.Retries);
  if (got < 0) return got;
  const auto answered = static_cast<std::size_t>(got);
  // ExchangePacket has compared only the command byte. The exact length and the full header are
  // checked here, so bytes of another address or a short answer never reach the caller's data.
  if (answered != PICBOOT_HEADER_SIZE + n || !EchoesHeader(packet, answered, header)) return PICBOOT_E_ANSWER;
  memcpy(data + offset, packet + PICBOOT_HEADER_SIZE, n);
  return static_cast<int>(n);
}

int WriteChunk(const Port& port, const BootRecord& record, std::size_t offset, std::size_t n,
               const std::uint8_t* data) {
  std::uint8_t packet[kPacketBuffer];
  PutHeader(packet, record.Command, static_cast<std::uint8_t>(n),
            AddressAfter(record.Address, offset, record.BytesPerAddr));
  // Fits because ChunkSize never gives more than PICBOOT_MAX_PACKET_DATA bytes.
  memcpy(packet + PICBOOT_HEADER_SIZE, data + offset, n);
  const int got = ExchangePacket(port, packet, static_cast<int>(PICBOOT_HEADER_SIZE + n),
                                 static_cast<int>(sizeof packet), record.Retries);
  // An answer that begins with the command byte confirms the write; its own length is not used.
  return got < 0 ? got : static_cast<int>(n);
}

}  // namespace

int ExchangePacket(const Port& port, std::uint8_t* packet, int sendLength, int receiveLimit, int retries) {
  if (packet == nullptr || sendLength < 1 || receiveLimit < 1 || retries < 0) return PICBOOT_E_ARGUMENT;
  if (sendLength > kMaxFrame) return PICBOOT_E_ARGUMENT;
  // A larger limit is cut, not refused, since the local answer buffer holds no more than this.
  if (receiveLimit > kMaxFrame) receiveLimit = kMaxFrame;
  // The answer lands in the caller's buffer, so the request is kept apart
  // for the attempts after the first.
  std::uint8_t request[kMaxFrame];
  memcpy(request, packet, static_cast<std::size_t>(sendLength));
  std::uint8_t answer[kMaxFrame];
  int failure = PICBOOT_E_TIMEOUT;
  // The first attempt is not a retry: retries 0 sends once, retries 2 sends three times at most.
  for (int attempt = 0; attempt <= retries; ++attempt) {
    const int got = SendOnce(port, request, sendLength, answer, receiveLimit);
    // An unusable handle will not recover by sending again, so it ends the loop at once.
    if (got == PICBOOT_E_HANDLE) return got;
    if (got <= 0) {
      // Only the latest failure is kept: a send error followed by a time-out reports the time-out.
      failure = got == 0 ? PICBOOT_E_TIMEOUT : got;
      continue;
    }
    // Copied before it is judged, so the caller's buffer holds the answer even when the result is
    // negative. That buffer must have room for receiveLimit bytes, not just for the request.
    memcpy(packet, answer, static_cast<std::size_t>(got));
    // The first answer ends the attempts, whether it fits or not; only silence and failed sends
    // are retried.
    return ClassifyAnswer(request[0], answer, static_cast<std::size_t>(got));
  }
  return failure;
}

int ReadRecord(const Port& port, const BootRecord* record, std::uint8_t* data) {
  if (!ValidRecord(record, data) || !IsReadCommand(record->Command)) return PICBOOT_E_ARGUMENT;
  if (record->Command == PICBOOT_READ_VERSION) return ReadVersion(port, *record, data);
  // Reads ignore BlockSize and fill each packet as far as whole addresses allow.
  const std::size_t chunk = ChunkSize(0, record->BytesPerAddr);
  // A chunk of 0 would leave the offset standing still and the loop below without an end.
  if (chunk == 0) return PICBOOT_E_ARGUMENT;
  for (std::size_t offset = 0; offset < record->Length; offset += chunk) {
    // The last chunk takes what is left: a Length of 130 at one byte per address goes as 59, 59
    // and 12.
    const std::size_t n = record->Length - offset < chunk ? record->Length - offset : chunk;
    const int got = ReadChunk(port, *record, offset, n, data);
    if (got < 0) return got;
  }
  return record->Length;
}

int WriteRecord(const Port& port, const BootRecord* record, const std::uint8_t* data) {
  if (!ValidRecord(record, data) || !IsWriteCommand(record->Command)) return PICBOOT_E_ARGUMENT;
  // Here BlockSize counts: a Length of 20 with blocks of 8 goes as 8, 8 and 4.
  const std::size_t chunk = ChunkSize(record->BlockSize, record->BytesPerAddr);
  if (chunk == 0) return PICBOOT_E_ARGUMENT;
  for (std::size_t offset = 0; offset < record->Length; offset += chunk) {
    const std::size_t n = record->Length - offset < chunk ? record->Length - offset : chunk;
    const int put = WriteChunk(port, *record, offset, n, data);
    if (put < 0) return put;
  }
  return record->Length;
}

}  // namespace picboot
