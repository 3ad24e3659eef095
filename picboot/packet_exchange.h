#pragma once
// Bootloader packets over any back end: one packet out, its answer back, with
// the retries; and the reads and writes of a BootRecord split into packets.
// The back end gives only the two transfers of an open handle. C-style, so
// that a library built from it needs no C++ runtime.
#include <cstdint>

#include "picboot/picboot.h"

namespace picboot {

struct Port {
  void* context;
  // Writes `length` bytes as one frame: 1, PICBOOT_E_SEND when the device
  // took nothing, or PICBOOT_E_HANDLE when the handle is not usable.
  int (*send)(void* context, const std::uint8_t* data, std::uint32_t length);
  // Reads one answer of at most `limit` bytes: its count, 0 when none came
  // in time, or PICBOOT_E_HANDLE when the handle is not usable.
  int (*receive)(void* context, std::uint8_t* buffer, std::uint32_t limit);
};

// Frames longer than this are refused; longer answers are cut to it.
inline constexpr int kMaxFrame = 4096;

// SendGetPacket: the answer's count, or a negative PICBOOT_E_* code.
int ExchangePacket(const Port& port, std::uint8_t* packet, int sendLength, int receiveLimit, int retries);

// ReadPIC and WritePIC: the record's Length, or a negative PICBOOT_E_* code.
int ReadRecord(const Port& port, const BootRecord* record, std::uint8_t* data);
int WriteRecord(const Port& port, const BootRecord* record, const std::uint8_t* data);

}  // namespace picboot
