/*
 * Answers bootloader packets and decides when the simulated chip restarts. onFrame sorts out
 * resets and badly sized frames; answer then decodes the packet, has the chip functions touch the
 * memory and builds the reply: header and bytes for a memory read, the command alone for a write
 * or erase, the command with its top bit set for a refusal. A run-mode write waits in runMode_
 * until its connection closes, when onDisconnect may turn it into a restart.
 */
#include "sim/boot_model.h"

#include "sim/boot_chip.h"

namespace sim {

namespace {

enum Command : std::uint8_t {
  kReadVersion = 0x00,
  kReadFlash = 0x01,
  kWriteFlash = 0x02,
  kEraseFlash = 0x03,
  kReadEeprom = 0x04,
  kWriteEeprom = 0x05,
  kReadConfig = 0x06,
  kWriteConfig = 0x07,
  kReset = 0xFF,
};

constexpr std::size_t kHeader = 5;
// The bootloader's packet buffer is one 64-byte USB transfer.
constexpr std::size_t kPacketSize = 64;
// 59 bytes, what one packet has left after the header.
constexpr std::size_t kMaxData = kPacketSize - kHeader;
constexpr std::uint8_t kRefused = 0x80;

struct Packet {
  std::uint8_t command;
  std::uint8_t length;
  std::uint32_t address;
  const std::uint8_t* data;
  std::size_t dataSize;
};

// The frame must hold at least the five header bytes and must outlive the Packet, whose data
// points into it. Address bytes 00 08 00 give 0x000800.
Packet decode(const Bytes& frame) {
  return {frame[0], frame[1],
          static_cast<std::uint32_t>(frame[2]) | static_cast<std::uint32_t>(frame[3]) << 8 |
              static_cast<std::uint32_t>(frame[4]) << 16,
          frame.data() + kHeader, frame.size() - kHeader};
}

// A refused write of flash, 0x02, answers 0x82.
Outcome refuse(std::uint8_t command) {
  return {Bytes{static_cast<std::uint8_t>(command | kRefused)}};
}

Outcome echo(std::uint8_t command) {
  return {Bytes{command}};
}

// A read answers its header, then the bytes.
Bytes readAnswer(const Bytes& frame) {
  return Bytes(frame.begin(), frame.begin() + kHeader);
}

// The length byte must agree with the bytes that really came, so a write cut short in transfer is
// refused whole.
bool dataFits(const Packet& p) {
  return p.length >= 1 && p.length <= kMaxData && p.dataSize == p.length;
}

bool readFits(const Packet& p) {
  return p.length >= 1 && p.length <= kMaxData && p.dataSize == 0;
}

}  // namespace

Outcome BootloaderModel::onFrame(const Bytes& frame, ConnectionId from) {
  if (frame.empty()) return {};
  // Tested before the header size, since a reset may be a single byte.
  if (frame[0] == kReset && frame.size() <= kPacketSize) return leave();
  if (frame.size() < kHeader || frame.size() > kPacketSize) return refuse(frame[0]);
  return answer(frame, from);
}

Outcome BootloaderModel::answer(const Bytes& frame, ConnectionId from) {
  const Packet p = decode(frame);
  Bytes reply = readAnswer(frame);
  switch (p.command) {
    case kReadVersion:
      return {Bytes{kReadVersion, 2, kVersionMinor, kVersionMajor}};
    case kReadFlash:
    case kReadConfig:
      if (!readFits(p) || !boot::tableRead(memory_, p.address, p.length, reply)) return refuse(p.command);
      return {reply};
    case kReadEeprom:
      if (!readFits(p)) return refuse(p.command);
      boot::eepromRead(memory_, p.address, p.length, reply);
      return {reply};
    case kWriteFlash:
      if (!dataFits(p) || !boot::flashWrite(memory_, p.address, p.data, p.dataSize)) return refuse(p.command);
      return echo(p.command);
    case kEraseFlash:
      // Here the length byte counts 64-byte blocks, not data bytes, so kMaxData does not bound it.
      if (p.dataSize != 0 || !boot::flashErase(memory_, p.address, p.length)) return refuse(p.command);
      return echo(p.command);
    case kWriteConfig:
      if (!dataFits(p) || !boot::configWrite(memory_, p.address, p.data, p.dataSize))
        return refuse(p.command);
      return echo(p.command);
    case kWriteEeprom:
      if (!dataFits(p)) return refuse(p.command);
      boot::eepromWrite(memory_, p.address, p.data, p.dataSize);
      // Only a write of this single byte counts. The latest one replaces what was noted before,
      // from whichever connection, so a 0xFF cancels an earlier request to run.
      if (p.length == 1 && (p.address == kRunModeAddress || p.address == kOldRunModeAddress)) {
        runMode_ = RunModeWrite{from, p.data[0]};
      }
      return echo(p.command);
    default:
      return refuse(p.command);
  }
}

Outcome BootloaderModel::onDisconnect(ConnectionId connection) {
  if (!runMode_ || runMode_->connection != connection) return {};
  const bool run = runMode_->value != 0xFF;
  // Forgotten before the checks below, so a request is used up even when there is no application
  // to start.
  runMode_.reset();
  if (!run || !boot::hasApplication(memory_)) return {};
  return leave();
}

Outcome BootloaderModel::leave() const {
  // Without an application the chip comes back into its bootloader.
  Outcome outcome;
  outcome.next = boot::hasApplication(memory_) ? Transition::StartFirmware : Transition::EnterBootloader;
  return outcome;
}

}  // namespace sim
