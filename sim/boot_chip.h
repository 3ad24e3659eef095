#pragma once
// The memory map of the simulated chip as its USB bootloader sees it: a
// PIC18F4550 with 32 KB of program flash, a protected boot block, 64-byte
// erase blocks, 14 configuration bytes and the two-byte device id. Every
// function checks the whole span first and changes nothing when any byte of
// it falls outside what the operation may touch.
#include <cstddef>
#include <cstdint>

#include "sim/model.h"

namespace sim::boot {

constexpr std::uint32_t kBootBlockEnd = 0x0200;  // 0x0000 to 0x01FF hold the bootloader
constexpr std::uint32_t kEraseBlock = 64;
constexpr std::uint32_t kUserIdBase = 0x200000;
constexpr std::uint32_t kUserIdSize = 8;
constexpr std::uint32_t kDeviceIdAddress = 0x3FFFFE;
// The application's reset vector holds a GOTO (0xEF in its second byte) once
// an application has been programmed.
constexpr std::uint32_t kApplicationMarker = 0x0201;
constexpr std::uint8_t kGotoOpcode = 0xEF;

// Table reads: program flash, user ids (not kept; they read erased),
// configuration bytes and device id. False when any address is elsewhere.
bool tableRead(const Memory& memory, std::uint32_t address, std::size_t length, Bytes& out);

// Programs flash outside the boot block. Like the real cells, a write can
// only clear bits: each byte becomes old AND new, so that writing over
// unerased flash shows.
bool flashWrite(Memory& memory, std::uint32_t address, const std::uint8_t* data, std::size_t length);

// Erases `blocks` 64-byte blocks from the block that holds `address`.
bool flashErase(Memory& memory, std::uint32_t address, std::size_t blocks);

// Writes configuration bytes (0x300000 to 0x30000D); they take the value
// written, as the chip erases a configuration byte before writing it.
bool configWrite(Memory& memory, std::uint32_t address, const std::uint8_t* data, std::size_t length);

// EEPROM addresses wrap at its size, as the chip's address register does.
void eepromRead(const Memory& memory, std::uint32_t address, std::size_t length, Bytes& out);
void eepromWrite(Memory& memory, std::uint32_t address, const std::uint8_t* data, std::size_t length);

bool hasApplication(const Memory& memory);

}  // namespace sim::boot
