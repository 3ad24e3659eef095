/*
 * Answers the bootloader calls from plain arrays in memory. A test first sets the public fields
 * that script open results, failures, refusals and corrupted reads, then hands the chip to the
 * code under test, and afterwards reads the memory arrays, the log and the lists of attempts.
 * Single-byte packets go through SendGetPacket and block transfers through ReadPIC and WritePIC,
 * all working on the same arrays.
 */
#pragma once
// A PIC18-like chip behind the seven bootloader calls, for the sequence's unit
// tests: 32 KB of flash whose boot block refuses erases and writes, writes that
// only clear bits, configuration bytes, EEPROM, and a log of what was done.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "programmer/core/bootloader.h"
#include "programmer/core/text.h"

namespace programmer::testing {

class FakeChip : public Bootloader {
 public:
  static constexpr std::uint32_t kFlashSize = 0x8000;
  static constexpr std::uint32_t kBootBlockEnd = 0x0200;
  static constexpr std::int16_t kRefused = -3;
  static constexpr std::int16_t kNoConnection = -1;

  FakeChip() : flash(kFlashSize, 0xFF), eeprom(256, 0xFF), config(14, 0xFF) {}

  // Scripted results are used up first, in order; one of zero or below is returned without an open
  // handle being recorded. With none left, handles count up from 1.
  std::int32_t OpenPIC(std::int32_t deviceId, std::int32_t, std::int32_t mode) override {
    log.push_back("open " + std::to_string(mode));
    openedIds.push_back(deviceId);
    if (!openResults.empty()) {
      const auto result = openResults.front();
      openResults.pop_front();
      if (result > 0) openHandles.insert(result);
      return result;
    }
    openHandles.insert(++lastHandle);
    return lastHandle;
  }
  // Succeeds for an unknown handle too, so a handle still in openHandles after a run was not
  // closed.
  std::int16_t ClosePIC(std::int32_t handle) override {
    openHandles.erase(handle);
    log.push_back("close");
    return 1;
  }
  std::int16_t SendRawData(std::int32_t, const std::uint8_t* bytes, std::int32_t count) override {
    rawSent.emplace_back(bytes, bytes + count);
    log.push_back("raw");
    return static_cast<std::int16_t>(count);
  }
  std::int16_t ReadRawData(std::int32_t, std::uint8_t* buffer, std::uint8_t&) override {
    if (rawToRead.empty()) return 0;
    const auto bytes = rawToRead.front();
    rawToRead.pop_front();
    for (std::size_t i = 0; i < bytes.size(); ++i) buffer[i] = bytes[i];
    return static_cast<std::int16_t>(bytes.size());
  }
  std::int16_t SendGetPacket(std::int32_t handle, std::uint8_t* packet, std::int32_t, std::int32_t,
                             std::int32_t retries) override {
    if (handle <= 0) return kNoConnection;
    // The hook runs before the failure counters are looked up, so it can arm a failure for this
    // very packet.
    if (beforePacket) beforePacket(packet[0]);
    const std::uint32_t address = packet[2] | packet[3] << 8 | packet[4] << 16;
    auto& failures = failNext[packet[0]];
    auto& atAddress = failConfigAt[address];
    if (failures > 0 || (packet[0] == 7 && atAddress > 0)) {
      // The command's counter is used up before the address's. With failNext[7] = 1 and
      // failConfigAt[0x300001] = 1, the first two writes to 0x300001 fail and the third succeeds.
      failures > 0 ? --failures : --atAddress;
      log.push_back("fail " + std::to_string(packet[0]));
      return -5;
    }
    switch (packet[0]) {
      case 3:
        // Recorded before the range check, so refused erases are listed too.
        erases.push_back(address);
        eraseRetries = retries;
        // An erase clears 64 bytes, so the last start accepted is 0x7FC0: 0x7FC0 + 64 is exactly
        // kFlashSize.
        if (address < kBootBlockEnd || address + 64 > kFlashSize) return Refused(packet);
        for (std::uint32_t i = 0; i < 64; ++i) flash[address + i] = 0xFF;
        return 1;
      case 6:
        reads.push_back(address);
        packet[5] = ByteAt(address);
        return 6;
      case 7:
        if (address < 0x300000 || address >= 0x30000E) return Refused(packet);
        // Replaces the whole byte, whereas a flash write can only clear bits.
        config[address - 0x300000] = packet[5];
        log.push_back("config " + HexDigits(address, 6) + "=" + HexDigits(packet[5], 2));
        return 1;
      default:
        return Refused(packet);
    }
  }
  std::int16_t ReadPIC(std::int32_t handle, BootRecord& r, std::uint8_t* data) override {
    if (handle <= 0) return kNoConnection;
    if (r.Command != 1) return kRefused;
    // Tested on the address as given, before scaling, because it lies outside the flash range
    // checked below. The id comes back low byte first: 0x1200 gives 00 12.
    if (r.Address == 0x3FFFFE) {
      data[0] = static_cast<std::uint8_t>(chipId);
      data[1] = static_cast<std::uint8_t>(chipId >> 8);
      return 2;
    }
    const std::uint32_t at = r.Address * r.BytesPerAddr;
    if (at + r.Length > kFlashSize) return kRefused;
    // Bit 0 is flipped in the returned copy only; the flash keeps its value. The default corruptAt
    // lies beyond the flash and so matches no byte.
    for (std::uint32_t i = 0; i < r.Length; ++i)
      data[i] = static_cast<std::uint8_t>(flash[at + i] ^ (at + i == corruptAt ? 0x01 : 0));
    return r.Length;
  }
  std::int16_t WritePIC(std::int32_t handle, BootRecord& r, std::uint8_t* data) override {
    if (handle <= 0) return kNoConnection;
    // Every attempt with a valid handle is kept, including those refused below.
    records.push_back(r);
    if (refuseWriteAt.count(r.Address) != 0) return kRefused;
    if (r.Command == 5) {
      // Addresses wrap at the array's 256 bytes: 0x0100 lands on byte 0.
      eeprom[r.Address % eeprom.size()] = data[0];
      log.push_back("eeprom " + HexDigits(r.Address, 4) + "=" + HexDigits(data[0], 2));
      return 1;
    }
    if (r.Command != 2) return kRefused;
    const std::uint32_t at = r.Address * r.BytesPerAddr;
    if (refuseWrites > 0) {
      --refuseWrites;
      return kRefused;
    }
    if (at < kBootBlockEnd || at + r.Length > kFlashSize) return kRefused;
    // Without an erase, old zeros stay: 0xF0 written over 0x3C leaves 0x30.
    for (std::uint32_t i = 0; i < r.Length; ++i) flash[at + i] &= data[i];
    log.push_back("write " + HexDigits(at, 6));
    return 1;
  }

  std::uint8_t ByteAt(std::uint32_t address) const {
    if (address >= 0x300000 && address < 0x30000E) return config[address - 0x300000];
    return address < kFlashSize ? flash[address] : 0xFF;
  }
  // Counts log lines starting with the prefix: "write 0002" matches "write 000200".
  int Count(const std::string& prefix) const {
    int n = 0;
    for (const auto& line : log) n += line.rfind(prefix, 0) == 0;
    return n;
  }

  std::vector<std::uint8_t> flash, eeprom, config;
  std::uint16_t chipId = 0x1200;  // code 144, revision 0
  std::deque<std::int32_t> openResults;
  std::map<std::uint8_t, int> failNext;       // by command
  std::map<std::uint32_t, int> failConfigAt;  // configuration writes by address
  int refuseWrites = 0;
  // Compared with the record's address before scaling, for EEPROM and flash alike, and not used up
  // by a refusal.
  std::set<std::uint32_t> refuseWriteAt;
  std::function<void(std::uint8_t command)>
      beforePacket;  // called as each packet comes  // device addresses whose writes are refused
  std::uint32_t corruptAt = 0xFFFFFFFF;
  std::deque<std::vector<std::uint8_t>> rawToRead;

  std::vector<std::string> log;
  std::vector<std::int32_t> openedIds;
  std::set<std::int32_t> openHandles;
  std::vector<std::vector<std::uint8_t>> rawSent;
  std::vector<std::uint32_t> erases;
  std::vector<std::uint32_t> reads;
  std::vector<BootRecord> records;
  std::int32_t eraseRetries = 0;

 private:
  // Marks the packet by setting the command's top bit, so a refused 3 comes back as 0x83; a
  // scripted failure leaves the packet as it was.
  std::int16_t Refused(std::uint8_t* packet) {
    packet[0] |= 0x80;
    return kRefused;
  }
  std::int32_t lastHandle = 0;
};

}  // namespace programmer::testing
