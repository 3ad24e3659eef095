/*
 * Carries out the bootloader's reads, writes and erases on the simulated memory. Flash and
 * configuration changes first test their span with within, while table reads settle byte by byte
 * in tableByte, which picks the region behind an address. EEPROM access refuses nothing, because
 * its addresses wrap. No state is kept here; a false result tells the caller that the memory is
 * unchanged.
 */
#include "sim/boot_chip.h"

namespace sim::boot {

namespace {

// end is one past the last address. The 64-bit sum keeps a span near 0xFFFFFFFF from wrapping
// round to a small value and passing.
bool within(std::uint32_t address, std::size_t length, std::uint32_t first, std::uint64_t end) {
  return address >= first && static_cast<std::uint64_t>(address) + length <= end;
}

std::uint64_t flashEnd() {
  return Memory::kFlashSize;
}

std::uint64_t configEnd() {
  return std::uint64_t{Memory::kConfigBase} + Memory::kConfigSize;
}

// One byte of the table-read space, or nothing outside it.
bool tableByte(const Memory& memory, std::uint32_t address, std::uint8_t& value) {
  if (address < flashEnd()) {
    value = memory.flash[address];
  } else if (within(address, 1, kUserIdBase, std::uint64_t{kUserIdBase} + kUserIdSize)) {
    value = 0xFF;
  } else if (within(address, 1, Memory::kConfigBase, configEnd())) {
    value = memory.config[address - Memory::kConfigBase];
  } else if (address == kDeviceIdAddress) {
    value = static_cast<std::uint8_t>(memory.chipId);
  } else if (address == kDeviceIdAddress + 1) {
    value = static_cast<std::uint8_t>(memory.chipId >> 8);
  } else {
    return false;
  }
  return true;
}

}  // namespace

bool tableRead(const Memory& memory, std::uint32_t address, std::size_t length, Bytes& out) {
  // The bytes gather here first, so a failure halfway leaves out as the caller passed it.
  Bytes read(length);
  for (std::size_t i = 0; i < length; ++i) {
    if (!tableByte(memory, address + static_cast<std::uint32_t>(i), read[i])) return false;
  }
  out.insert(out.end(), read.begin(), read.end());
  return true;
}

bool flashWrite(Memory& memory, std::uint32_t address, const std::uint8_t* data, std::size_t length) {
  if (!within(address, length, kBootBlockEnd, flashEnd())) return false;
  for (std::size_t i = 0; i < length; ++i) memory.flash[address + i] &= data[i];
  return true;
}

bool flashErase(Memory& memory, std::uint32_t address, std::size_t blocks) {
  // Rounds down to the block start: 0x0245 with 3 blocks erases 0x0240 to 0x02FF, while 0x01FF
  // rounds to 0x01C0 and is refused.
  const std::uint32_t first = address - address % kEraseBlock;
  const std::size_t length = blocks * kEraseBlock;
  // Zero blocks need their own test, since an empty span would pass within.
  if (blocks == 0 || !within(first, length, kBootBlockEnd, flashEnd())) return false;
  for (std::size_t i = 0; i < length; ++i) memory.flash[first + i] = 0xFF;
  return true;
}

bool configWrite(Memory& memory, std::uint32_t address, const std::uint8_t* data, std::size_t length) {
  if (!within(address, length, Memory::kConfigBase, configEnd())) return false;
  for (std::size_t i = 0; i < length; ++i) memory.config[address - Memory::kConfigBase + i] = data[i];
  return true;
}

void eepromRead(const Memory& memory, std::uint32_t address, std::size_t length, Bytes& out) {
  const std::size_t size = memory.eeprom.size();
  // The size divides here, so the EEPROM must not be empty. With 256 bytes, address 0x7FFF lands
  // on 0xFF.
  for (std::size_t i = 0; i < length; ++i) out.push_back(memory.eeprom[(address + i) % size]);
}

void eepromWrite(Memory& memory, std::uint32_t address, const std::uint8_t* data, std::size_t length) {
  const std::size_t size = memory.eeprom.size();
  for (std::size_t i = 0; i < length; ++i) memory.eeprom[(address + i) % size] = data[i];
}

bool hasApplication(const Memory& memory) {
  // Erased flash holds 0xFF here, so erasing the first block after the boot block also ends the
  // application's presence.
  return memory.flash[kApplicationMarker] == kGotoOpcode;
}

}  // namespace sim::boot
