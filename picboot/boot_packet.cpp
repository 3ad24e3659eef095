/*
 * Builds packet headers, judges answers and does the arithmetic for splitting a transfer.
 * Everything works on the bytes and numbers passed in, without state. ChunkSize and AddressAfter
 * belong together: chunks of whole addresses let each packet's start address come out exact.
 */
#include "picboot/boot_packet.h"

#include "picboot/picboot.h"

namespace picboot {

// The casts keep one byte each, so 0x012345 is stored as 45 23 01. Bits above the 24th are dropped
// silently, so the caller must check the address first.
void PutHeader(std::uint8_t* packet, std::uint8_t command, std::uint8_t length, std::uint32_t address) {
  packet[0] = command;
  packet[1] = length;
  packet[2] = static_cast<std::uint8_t>(address);
  packet[3] = static_cast<std::uint8_t>(address >> 8);
  packet[4] = static_cast<std::uint8_t>(address >> 16);
}

bool EchoesHeader(const std::uint8_t* answer, std::size_t answered, const std::uint8_t* header) {
  // Tested first so that the loop does not compare bytes that were never received.
  if (answered < PICBOOT_HEADER_SIZE) return false;
  for (std::size_t i = 0; i < PICBOOT_HEADER_SIZE; ++i) {
    if (answer[i] != header[i]) return false;
  }
  return true;
}

int ClassifyAnswer(std::uint8_t command, const std::uint8_t* answer, std::size_t answered) {
  if (answered == 0) return PICBOOT_E_ANSWER;
  // A command code with the top bit set (the reset) has no refusal form.
  const bool refusable = (command & PICBOOT_REFUSED_BIT) == 0;
  // A refusal is exactly one byte: 0x82 alone refuses command 0x02, while a longer answer starting
  // with 0x82 is a mismatch.
  if (refusable && answered == 1 && answer[0] == (command | PICBOOT_REFUSED_BIT)) return PICBOOT_E_REFUSED;
  if (answer[0] != command) return PICBOOT_E_ANSWER;
  return static_cast<int>(answered);
}

std::size_t ChunkSize(std::uint8_t blockSize, std::uint8_t bytesPerAddr) {
  const std::size_t perAddress = bytesPerAddr == 0 ? 1 : bytesPerAddr;
  std::size_t size = PICBOOT_MAX_PACKET_DATA;
  if (blockSize != 0 && blockSize < size) size = blockSize;
  // Two bytes per address cut 59 to 58; 64 bytes per address leave 0, which callers must reject.
  return size - size % perAddress;
}

std::uint32_t AddressAfter(std::uint32_t address, std::size_t offset, std::uint8_t bytesPerAddr) {
  const std::size_t perAddress = bytesPerAddr == 0 ? 1 : bytesPerAddr;
  return address + static_cast<std::uint32_t>(offset / perAddress);
}

bool IsReadCommand(std::uint8_t command) {
  return command == PICBOOT_READ_VERSION || command == PICBOOT_READ_FLASH || command == PICBOOT_READ_EEPROM ||
         command == PICBOOT_READ_CONFIG;
}

bool IsWriteCommand(std::uint8_t command) {
  return command == PICBOOT_WRITE_FLASH || command == PICBOOT_WRITE_EEPROM || command == PICBOOT_WRITE_CONFIG;
}

}  // namespace picboot
