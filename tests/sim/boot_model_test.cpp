// The simulated bootloader's packets on its chip, without sockets: what each
// packet does to the memories, which packets it refuses, and when it leaves
// for the firmware.
#include "sim/boot_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/testing/test_clock.h"
#include "sim/boot_chip.h"

namespace sim {
namespace {

// Feeds hand-built packets straight to the bootloader model and checks both the reply and the
// fixture's memory, which the model works on directly. Reads, refusals, erases and writes come
// first, then the rules for leaving: a connection that wrote the run-mode byte has to close, or a
// reset has to arrive. Two connection ids stand for two clients. The final test compares the
// simulated chip's limits with the settings file the programmer ships with.
constexpr ConnectionId kFirst = 1;
constexpr ConnectionId kSecond = 2;

// Builds command, length, a three-byte address with the low byte first, then data. The length is
// the caller's and is not derived from the data, so a test can send a packet whose two sizes
// disagree.
Bytes packet(std::uint8_t cmd, std::uint8_t len, std::uint32_t address, Bytes data = {}) {
  // Sized once and filled in place: growing a five-byte vector by insert
  // trips a false array-bounds warning of GCC 12 at -O2.
  Bytes p(5 + data.size());
  p[0] = cmd;
  p[1] = len;
  p[2] = static_cast<std::uint8_t>(address);
  p[3] = static_cast<std::uint8_t>(address >> 8);
  p[4] = static_cast<std::uint8_t>(address >> 16);
  std::copy(data.begin(), data.end(), p.begin() + 5);
  return p;
}

class Bootloader : public ::testing::Test {
 protected:
  Outcome send(const Bytes& frame, ConnectionId from = kFirst) { return model.onFrame(frame, from); }
  Bytes reply(const Bytes& frame, ConnectionId from = kFirst) {
    // A missing reply turns into empty bytes here; a test that must tell the two apart looks at
    // the Outcome from send().
    return send(frame, from).reply.value_or(Bytes{});
  }

  DeviceSpec spec{0x1A2B, 13, {1, 6, 1}};
  Memory memory = Memory::withApplication();
  platform::fakes::TestClock clock;
  // Members are built in declaration order: the context needs spec, memory and clock, and the
  // model needs the context. Tests change memory after that and the model sees it.
  DeviceContext context{spec, memory, clock};
  BootloaderModel model{context};
};

TEST_F(Bootloader, ReadsVersionDeviceIdConfigurationAndFlash) {
  memory.config[2] = 0x19;
  memory.flash[0x7FFF] = 0x42;
  EXPECT_EQ(reply(packet(0x00, 2, 0)), (Bytes{0x00, 2, 0, 1}));
  // Two bytes at 0x3FFFFE hold the chip id, low byte first: 0x00, 0x12 is 0x1200. The reply
  // repeats the five header bytes before the data.
  EXPECT_EQ(reply(packet(0x01, 2, 0x3FFFFE)), (Bytes{0x01, 2, 0xFE, 0xFF, 0x3F, 0x00, 0x12}));
  EXPECT_EQ(reply(packet(0x06, 1, 0x300002)), (Bytes{0x06, 1, 0x02, 0x00, 0x30, 0x19}));
  EXPECT_EQ(reply(packet(0x01, 2, 0x0200)), (Bytes{0x01, 2, 0x00, 0x02, 0x00, 0x10, 0xEF}));
  EXPECT_EQ(reply(packet(0x01, 1, 0x7FFF)), (Bytes{0x01, 1, 0xFF, 0x7F, 0x00, 0x42}));
  // An address between the flash and the configuration reads as 0xFF here, whereas 0x100000 is
  // refused in the next test.
  EXPECT_EQ(reply(packet(0x01, 2, 0x200000)), (Bytes{0x01, 2, 0x00, 0x00, 0x20, 0xFF, 0xFF}));
}

TEST_F(Bootloader, RefusesWhatTheChipCannotDo) {
  const Memory before = memory;
  struct Case {
    const char* what;
    Bytes frame;
  };
  // Most cases sit one step over a limit. A two-byte write at 0x01FF has only its first byte in
  // the boot block, and an erase at 0x01FF falls back to the block at 0x01C0. The last flash block
  // starts at 0x7FC0, so a second one would begin at 0x8000.
  const Case cases[] = {
      {"read past the flash", packet(0x01, 2, 0x7FFF)},
      {"read between the regions", packet(0x01, 1, 0x100000)},
      {"read past the configuration", packet(0x06, 2, 0x30000D)},
      {"read of nothing", packet(0x01, 0, 0x0200)},
      {"read longer than a packet", packet(0x01, 60, 0x0200)},
      {"write into the boot block", packet(0x02, 2, 0x01FF, {0, 0})},
      {"write at address 0", packet(0x02, 1, 0x0000, {0})},
      {"write past the flash", packet(0x02, 2, 0x7FFF, {0, 0})},
      {"write with fewer bytes than len", packet(0x02, 4, 0x0400, {0, 0})},
      {"erase of the boot block's last block", packet(0x03, 1, 0x01C0)},
      {"erase running into the boot block", packet(0x03, 1, 0x01FF)},
      {"erase past the flash", packet(0x03, 2, 0x7FC0)},
      {"erase of no block", packet(0x03, 0, 0x0400)},
      {"configuration write past 0x30000D", packet(0x07, 1, 0x30000E, {0})},
      {"configuration write into the flash", packet(0x07, 1, 0x0400, {0})},
      {"EEPROM write of nothing", packet(0x05, 0, 0x10)},
      {"unknown command", packet(0x09, 1, 0x0400)},
  };
  for (const auto& c : cases) {
    // A refusal is a single byte, the command with its top bit set: 0x03 gives 0x83.
    EXPECT_EQ(reply(c.frame), Bytes{static_cast<std::uint8_t>(c.frame[0] | 0x80)}) << c.what;
  }
  EXPECT_EQ(reply(Bytes{0x01, 2}), Bytes{0x81}) << "a packet shorter than its header";
  // Compared after all the refusals, so a packet that was refused but partly carried out would
  // show up here.
  EXPECT_EQ(memory.flash, before.flash);
  EXPECT_EQ(memory.config, before.config);
  EXPECT_EQ(memory.eeprom, before.eeprom);
}

TEST_F(Bootloader, ErasesWholeBlocksAndWritesOnlyClearBits) {
  memory.flash[0x0440] = 0x00;
  memory.flash[0x0480] = 0x00;
  // 0x0410 lies in the block 0x0400 to 0x043F, so the zero at 0x0440 has to survive.
  EXPECT_EQ(reply(packet(0x03, 1, 0x0410)), Bytes{0x03}) << "the block that holds the address";
  EXPECT_EQ(memory.flash[0x0440], 0x00) << "one block only";
  // Two blocks from 0x0440 reach 0x04BF and take in both zeros.
  EXPECT_EQ(reply(packet(0x03, 2, 0x0440)), Bytes{0x03});
  EXPECT_EQ(memory.flash[0x0440], 0xFF);
  EXPECT_EQ(memory.flash[0x0480], 0xFF);

  EXPECT_EQ(reply(packet(0x02, 2, 0x0400, {0xF0, 0x3C})), Bytes{0x02});
  // Writing can only turn ones into zeros: 0xF0 & 0x0F = 0x00, while 0x3C & 0xFF leaves 0x3C.
  EXPECT_EQ(reply(packet(0x02, 2, 0x0400, {0x0F, 0xFF})), Bytes{0x02});
  EXPECT_EQ(memory.flash[0x0400], 0x00) << "0xF0 over 0x0F is not erased flash";
  EXPECT_EQ(memory.flash[0x0401], 0x3C);
  EXPECT_EQ(reply(packet(0x02, 1, 0x0200, {0x00})), Bytes{0x02}) << "the first byte after the boot block";
}

TEST_F(Bootloader, ConfigurationBytesTakeTheValueWritten) {
  // Starts from zero to show the difference from flash: here bits can go back to one without an
  // erase.
  memory.config[3] = 0x00;
  EXPECT_EQ(reply(packet(0x07, 1, 0x300003, {0x0F})), Bytes{0x07});
  EXPECT_EQ(reply(packet(0x07, 2, 0x30000C, {0x40, 0x41})), Bytes{0x07});
  EXPECT_EQ(memory.config[3], 0x0F);
  EXPECT_EQ(memory.config[12], 0x40);
  EXPECT_EQ(memory.config[13], 0x41);
}

TEST_F(Bootloader, EepromAddressesWrapAtItsSize) {
  EXPECT_EQ(reply(packet(0x05, 1, 0x7FFF, {0x00})), Bytes{0x05});
  EXPECT_EQ(memory.eeprom[0xFF], 0x00);
  // Only the low eight address bits count, and the wrap also happens inside a packet: 0x01FE,
  // 0x01FF and 0x0200 become 0xFE, 0xFF and 0x00.
  EXPECT_EQ(reply(packet(0x05, 3, 0x01FE, {1, 2, 3})), Bytes{0x05});
  EXPECT_EQ(memory.eeprom[0xFE], 1);
  EXPECT_EQ(memory.eeprom[0xFF], 2);
  EXPECT_EQ(memory.eeprom[0x00], 3);
  // The reply echoes the address as sent, and the read wraps as well: 0xFF, then 0x00.
  EXPECT_EQ(reply(packet(0x04, 2, 0x00FF)), (Bytes{0x04, 2, 0xFF, 0x00, 0x00, 2, 3}));
}

TEST_F(Bootloader, LeavesWhenTheLastRunModeWriterCloses) {
  struct Case {
    const char* what;
    std::vector<std::pair<ConnectionId, Bytes>> writes;
    ConnectionId closing;
    bool application;
    Transition expected;
  };
  // 0x00FF and 0x7FFF both wrap to EEPROM byte 0xFF. Only a one-byte write there counts as a
  // run-mode request, and the value 0xFF withdraws it.
  const Bytes runNew = packet(0x05, 1, 0x00FF, {0x00});
  const Bytes runOld = packet(0x05, 1, 0x7FFF, {0x55});
  const Bytes stay = packet(0x05, 1, 0x00FF, {0xFF});
  const Bytes twoBytes = packet(0x05, 2, 0x00FE, {0x00, 0x00});
  const Bytes elsewhere = packet(0x05, 1, 0x00FE, {0x00});
  const Case cases[] = {
      {"run-mode byte 0x00 at 0x00FF", {{kFirst, runNew}}, kFirst, true, Transition::StartFirmware},
      {"run-mode byte 0x55 at 0x7FFF", {{kFirst, runOld}}, kFirst, true, Transition::StartFirmware},
      {"both places on one connection",
       {{kFirst, runNew}, {kFirst, runOld}},
       kFirst,
       true,
       Transition::StartFirmware},
      {"another connection closes", {{kFirst, runNew}}, kSecond, true, Transition::Stay},
      {"0xFF asks to stay", {{kFirst, stay}}, kFirst, true, Transition::Stay},
      {"a later 0xFF from another connection",
       {{kFirst, runNew}, {kSecond, stay}},
       kSecond,
       true,
       Transition::Stay},
      {"the first writer after a later one",
       {{kFirst, runNew}, {kSecond, runOld}},
       kFirst,
       true,
       Transition::Stay},
      {"no application", {{kFirst, runNew}}, kFirst, false, Transition::Stay},
      {"a two-byte write is no run-mode byte", {{kFirst, twoBytes}}, kFirst, true, Transition::Stay},
      {"another address", {{kFirst, elsewhere}}, kFirst, true, Transition::Stay},
  };
  for (const auto& c : cases) {
    // Assigned in place, so the context keeps seeing the same object. A plain Memory has no
    // application, and then the model must stay whatever was written.
    memory = c.application ? Memory::withApplication() : Memory{};
    // A new model per case, because the model remembers which connection wrote last.
    BootloaderModel fresh(context);
    for (const auto& [from, frame] : c.writes) fresh.onFrame(frame, from);
    EXPECT_EQ(fresh.onDisconnect(c.closing).next, c.expected) << c.what;
  }
}

TEST_F(Bootloader, ResetRestartsIntoTheFirmwareOrBackIntoTheBootloader) {
  const Outcome withApplication = send(Bytes{0xFF, 0, 0, 0, 0});
  EXPECT_FALSE(withApplication.reply) << "the reset is not answered";
  EXPECT_EQ(withApplication.next, Transition::StartFirmware);
  memory.flash[boot::kApplicationMarker] = 0xFF;
  // The bare command byte is enough for a reset, unlike a read, which is refused when its header
  // is cut short. With the marker at 0xFF there is no firmware to start.
  EXPECT_EQ(send(Bytes{0xFF}).next, Transition::EnterBootloader);
}

std::string Lower(std::string text) {
  // The parameter is unsigned char because tolower is undefined for negative values other than
  // EOF.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// The shipped programmer settings, sections and keys in lower case.
std::map<std::string, std::map<std::string, std::string>> ShippedIni() {
  std::map<std::string, std::map<std::string, std::string>> ini;
  std::ifstream in(std::filesystem::path(DORVANE_SOURCE_DIR) / "data" / "fwloader.INI");
  std::string line, section;
  while (std::getline(in, line)) {
    // Files with CRLF line ends leave a carriage return, which would hide the closing bracket and
    // end up in the values.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[' && line.back() == ']') {
      section = Lower(line.substr(1, line.size() - 2));
    } else if (const auto eq = line.find('='); eq != std::string::npos) {
      // Splits at the first equals sign, so a value may contain more of them. Values keep their
      // case, and a repeated key takes the last one.
      ini[section][Lower(line.substr(0, eq))] = line.substr(eq + 1);
    }
  }
  return ini;
}

// The programmer finds the simulated chip by its device code and programs
// exactly the part of the flash that the bootloader lets it.
TEST(BootloaderChip, IsTheChipThatTheShippedProgrammerSettingsName) {
  auto ini = ShippedIni();
  ASSERT_FALSE(ini.empty()) << "data/fwloader.INI is missing from the tree";
  const Memory memory;
  // The settings list chips by id without its low five bits: 0x1200 / 32 = 144.
  const std::string code = std::to_string(memory.chipId / 32);
  const std::string chip = ini["devicelist"][code];
  ASSERT_FALSE(chip.empty()) << "device code " << code << " is missing from [DEVICELIST]";
  EXPECT_NE(ini["dorvane"]["target"].find(chip), std::string::npos);
  auto& section = ini[Lower(chip)];
  // The low limit is the first byte after the boot block; the high limit is inclusive, hence the
  // minus one. A missing key gives an empty string, on which stoul throws and fails the test.
  EXPECT_EQ(std::stoul(section["pmrangelow"], nullptr, 16), boot::kBootBlockEnd);
  EXPECT_EQ(std::stoul(section["pmrangehigh"], nullptr, 16), Memory::kFlashSize - 1);
  EXPECT_EQ(std::stoul(section["eraseblock"]), boot::kEraseBlock);
}

}  // namespace
}  // namespace sim
