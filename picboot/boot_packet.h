#pragma once
// The bootloader packet: a 5-byte header (cmd, len, 24-bit address low byte
// first) and its data; and what an answer to one says. Free of any I/O.
#include <cstddef>
#include <cstdint>

namespace picboot {

// Writes the header of a packet into packet[0..4].
void PutHeader(std::uint8_t* packet, std::uint8_t command, std::uint8_t length, std::uint32_t address);

// True when `answer` starts with the header in `header` (a read's answer).
bool EchoesHeader(const std::uint8_t* answer, std::size_t answered, const std::uint8_t* header);

// What the answer of `answered` bytes to a packet of `command` means: the
// count itself when it is the command's answer, PICBOOT_E_REFUSED for the
// refusal, PICBOOT_E_ANSWER for anything else.
int ClassifyAnswer(std::uint8_t command, const std::uint8_t* answer, std::size_t answered);

// Data bytes per packet: `blockSize` (0: no limit) within one packet, cut to
// a whole number of device addresses; 0 when not even one address fits.
std::size_t ChunkSize(std::uint8_t blockSize, std::uint8_t bytesPerAddr);

// The device address of the byte `offset` bytes after `address`.
std::uint32_t AddressAfter(std::uint32_t address, std::size_t offset, std::uint8_t bytesPerAddr);

bool IsReadCommand(std::uint8_t command);
bool IsWriteCommand(std::uint8_t command);

inline constexpr std::uint32_t kMaxAddress = 0xFFFFFF;

}  // namespace picboot
