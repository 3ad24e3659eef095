// Bootloader packets over scripted transfers: the retries, the refusal, the
// answers that do not fit, and records split into packets. The Windows
// library is built on this code; here it runs without any device.
#include "picboot/packet_exchange.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "picboot/boot_packet.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A bootloader behind two transfers. Each send is recorded; its answer is the
// next scripted one, or else what a healthy bootloader says: a read's header
// and the bytes at its address, a write's header alone.
class ScriptedBootloader {
 public:
  // The port carries this object's address as its context, so the object must stay where it is for
  // as long as the port is used.
  picboot::Port port() { return {this, Send, Receive}; }

  std::vector<Bytes> sent;
  // Once this queue is empty, further sends succeed.
  std::deque<int> sendResults;  // scripted results of the next sends (1 = taken)
  // An empty entry stands for silence; an empty queue brings the healthy answer instead.
  std::deque<Bytes> answers;    // scripted answers to the next packets (empty = none)

 private:
  static ScriptedBootloader& Of(void* context) { return *static_cast<ScriptedBootloader*>(context); }

  // The packet is recorded before its result is chosen, so sent counts attempts, including those
  // that a scripted result turns into failures.
  static int Send(void* context, const std::uint8_t* data, std::uint32_t length) {
    ScriptedBootloader& self = Of(context);
    self.sent.emplace_back(data, data + length);
    if (self.sendResults.empty()) return 1;
    const int result = self.sendResults.front();
    self.sendResults.pop_front();
    return result;
  }

  // Returns the number of bytes, so an empty scripted answer becomes 0, which the exchange takes
  // as a time-out. The healthy answer is built from the last packet sent, so a send must come
  // first.
  static int Receive(void* context, std::uint8_t* buffer, std::uint32_t limit) {
    ScriptedBootloader& self = Of(context);
    Bytes answer;
    if (!self.answers.empty()) {
      answer = self.answers.front();
      self.answers.pop_front();
    } else {
      answer = Healthy(self.sent.back());
    }
    // The buffer holds limit bytes; a longer scripted answer is cut before the copy.
    if (answer.size() > limit) answer.resize(limit);
    std::copy(answer.begin(), answer.end(), buffer);
    return static_cast<int>(answer.size());
  }

  static Bytes Healthy(const Bytes& packet) {
    // Needs a packet of at least PICBOOT_HEADER_SIZE bytes.
    Bytes answer(packet.begin(), packet.begin() + PICBOOT_HEADER_SIZE);
    // Handled before the general read below because a version answer is laid out differently:
    // command, length and two version bytes, with no address.
    if (packet[0] == PICBOOT_READ_VERSION) return {PICBOOT_READ_VERSION, 2, 6, 1};
    // Each data byte is the low byte of its own address, wrapping at 256. A read from low byte 59
    // therefore starts with the value 59, which lets a test see where a byte came from.
    if (picboot::IsReadCommand(packet[0]))
      for (std::uint8_t i = 0; i < packet[1]; ++i) answer.push_back(static_cast<std::uint8_t>(packet[2] + i));
    return answer;
  }
};

// The braces zero the record first. With retries left at 0, a packet gets one attempt.
BootRecord Record(std::uint8_t command, std::uint8_t length, std::uint32_t address, std::uint8_t block = 0,
                  std::uint8_t bytesPerAddr = 1, std::uint16_t retries = 0) {
  BootRecord r{};
  r.Command = command;
  r.Length = length;
  r.Address = address;
  r.BlockSize = block;
  r.BytesPerAddr = bytesPerAddr;
  r.Retries = retries;
  return r;
}

// The answer overwrites the request in the same buffer, so the buffer is grown to the 255 bytes
// named as the limit. Growing keeps the request's bytes at the front, and sendLength says how many
// of them to send.
int Exchange(ScriptedBootloader& boot, Bytes& packet, int sendLength, int retries) {
  packet.resize(255);
  return picboot::ExchangePacket(boot.port(), packet.data(), sendLength, 255, retries);
}

TEST(PacketExchangeTest, AnAnswerComesBackInThePacketBuffer) {
  ScriptedBootloader boot;
  // Five header bytes and one value, hence the result 6 and the value at byte 5.
  boot.answers = {{6, 1, 0x02, 0x00, 0x30, 0x19}};
  Bytes packet{6, 1, 0x02, 0x00, 0x30};
  EXPECT_EQ(Exchange(boot, packet, 5, 1), 6);
  EXPECT_EQ(packet[5], 0x19);
  ASSERT_EQ(boot.sent.size(), 1u);
  EXPECT_EQ(boot.sent[0], (Bytes{6, 1, 0x02, 0x00, 0x30}));
}

TEST(PacketExchangeTest, RetriesAfterSilenceAndRefusedSendsButNotAfterARefusal) {
  // retries counts the attempts after the first, so 2 allows three sends. An expected 5 is the
  // length of the healthy answer, a header alone, which follows when the scripted entries are used
  // up.
  struct Case {
    const char* what;
    std::deque<int> sendResults;
    std::deque<Bytes> answers;
    int retries;
    int expected;
    std::size_t sends;
  };
  // Silence and PICBOOT_E_SEND are tried again. An unusable handle, a refusal and an answer to
  // another command end the exchange at the first send, although those rows allow five retries.
  const Case cases[] = {
      {"silent twice, then answers", {}, {{}, {}}, 2, 5, 3},
      {"silent every time", {}, {{}, {}, {}}, 2, PICBOOT_E_TIMEOUT, 3},
      {"no retries", {}, {{}}, 0, PICBOOT_E_TIMEOUT, 1},
      {"took nothing, then took it", {PICBOOT_E_SEND}, {}, 1, 5, 2},
      {"took nothing every time", {PICBOOT_E_SEND, PICBOOT_E_SEND}, {}, 1, PICBOOT_E_SEND, 2},
      {"handle unusable: at once", {PICBOOT_E_HANDLE}, {}, 5, PICBOOT_E_HANDLE, 1},
      {"refused: at once", {}, {{3 | PICBOOT_REFUSED_BIT}}, 5, PICBOOT_E_REFUSED, 1},
      {"another command's answer", {}, {{4, 1, 0, 0, 0}}, 5, PICBOOT_E_ANSWER, 1},
  };
  for (const Case& c : cases) {
    ScriptedBootloader boot;
    boot.sendResults = c.sendResults;
    boot.answers = c.answers;
    Bytes packet{3, 1, 0x00, 0x02, 0x00};
    EXPECT_EQ(Exchange(boot, packet, 5, c.retries), c.expected) << c.what;
    EXPECT_EQ(boot.sent.size(), c.sends) << c.what;
    for (const Bytes& s : boot.sent)
      EXPECT_EQ(s, (Bytes{3, 1, 0x00, 0x02, 0x00})) << c.what << ": resent as sent";
  }
}

TEST(PacketExchangeTest, RefusesBadArgumentsWithoutSending) {
  ScriptedBootloader boot;
  Bytes packet(5000, 0);
  const auto port = boot.port();
  EXPECT_EQ(picboot::ExchangePacket(port, nullptr, 5, 255, 0), PICBOOT_E_ARGUMENT);
  EXPECT_EQ(picboot::ExchangePacket(port, packet.data(), 0, 255, 0), PICBOOT_E_ARGUMENT);
  EXPECT_EQ(picboot::ExchangePacket(port, packet.data(), picboot::kMaxFrame + 1, 255, 0), PICBOOT_E_ARGUMENT);
  EXPECT_EQ(picboot::ExchangePacket(port, packet.data(), 5, 0, 0), PICBOOT_E_ARGUMENT);
  EXPECT_EQ(picboot::ExchangePacket(port, packet.data(), 5, 255, -1), PICBOOT_E_ARGUMENT);
  // One look at the end covers the five calls: none of them reached Send.
  EXPECT_TRUE(boot.sent.empty());
}

// 100 bytes become packets of 59 and 41. The second starts at 0x000400 + 59, so its low address
// byte is 59.
TEST(PacketExchangeTest, ReadsARecordInPacketsOfAtMostOnePacketsData) {
  ScriptedBootloader boot;
  const BootRecord record = Record(PICBOOT_READ_FLASH, 100, 0x000400);
  Bytes data(100);
  EXPECT_EQ(picboot::ReadRecord(boot.port(), &record, data.data()), 100);
  ASSERT_EQ(boot.sent.size(), 2u);
  EXPECT_EQ(boot.sent[0], (Bytes{PICBOOT_READ_FLASH, 59, 0x00, 0x04, 0x00}));
  EXPECT_EQ(boot.sent[1], (Bytes{PICBOOT_READ_FLASH, 41, 59, 0x04, 0x00}));
  EXPECT_EQ(data[0], 0x00);
  EXPECT_EQ(data[59], 59) << "the second packet's bytes follow the first's";

  // The version answer is {command, 2, 6, 1}. ReadRecord must skip two bytes here instead of a
  // full header to deliver 6 and 1.
  const BootRecord version = Record(PICBOOT_READ_VERSION, 2, 0);
  EXPECT_EQ(picboot::ReadRecord(boot.port(), &version, data.data()), 2);
  EXPECT_EQ(data[0], 6);
  EXPECT_EQ(data[1], 1);
}

TEST(PacketExchangeTest, AReadAnswerThatDoesNotEchoItsRequestFails) {
  ScriptedBootloader boot;
  // The length is right and data is present; just the low address byte differs, 0xFF against the
  // 0xFE asked for. Accepting it would hand over bytes from another place.
  boot.answers = {{PICBOOT_READ_FLASH, 2, 0xFF, 0xFF, 0x3F, 0x40, 0x12}};  // another address
  const BootRecord record = Record(PICBOOT_READ_FLASH, 2, 0x3FFFFE);
  Bytes data(2);
  EXPECT_EQ(picboot::ReadRecord(boot.port(), &record, data.data()), PICBOOT_E_ANSWER);
}

TEST(PacketExchangeTest, WritesARecordInBlocksAtDeviceAddresses) {
  ScriptedBootloader boot;
  Bytes data(40, 0xAB);
  // Blocks of 16 bytes with two bytes to an address advance the address by 8: 0x0200, 0x0208,
  // 0x0210. The last packet holds the remaining 8 of the 40 bytes.
  const BootRecord record = Record(PICBOOT_WRITE_FLASH, 40, 0x0200, 16, 2);
  EXPECT_EQ(picboot::WriteRecord(boot.port(), &record, data.data()), 40);
  ASSERT_EQ(boot.sent.size(), 3u);
  const std::uint8_t expected[3][2] = {{16, 0x00}, {16, 0x08}, {8, 0x10}};  // length, address low byte
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(boot.sent[i][1], expected[i][0]) << i;
    EXPECT_EQ(boot.sent[i][2], expected[i][1]) << i;
    EXPECT_EQ(boot.sent[i][3], 0x02) << i;
    EXPECT_EQ(boot.sent[i].size(), PICBOOT_HEADER_SIZE + expected[i][0]) << i;
  }

  ScriptedBootloader refusing;
  // The first packet is acknowledged by its header and the second refused. The result is then the
  // error and not the 16 bytes already written.
  refusing.answers = {{PICBOOT_WRITE_FLASH, 16, 0x00, 0x02, 0x00},
                      {PICBOOT_WRITE_FLASH | PICBOOT_REFUSED_BIT}};
  EXPECT_EQ(picboot::WriteRecord(refusing.port(), &record, data.data()), PICBOOT_E_REFUSED);
  EXPECT_EQ(refusing.sent.size(), 2u) << "the packets after the failing one stay unsent";
}

TEST(PacketExchangeTest, RefusesRecordsThatCannotBeSent) {
  ScriptedBootloader boot;
  Bytes data(255);
  // The last row starts at a valid address, but its second byte would lie at 0x1000000, which
  // three address bytes cannot express.
  const BootRecord refused[] = {
      Record(PICBOOT_WRITE_FLASH, 16, 0x0200),  // a write command for a read
      Record(PICBOOT_READ_FLASH, 0, 0x0200),    // nothing to read
      Record(PICBOOT_READ_FLASH, 2, 0xFFFFFF),  // past the 24-bit addresses
  };
  for (const BootRecord& r : refused)
    EXPECT_EQ(picboot::ReadRecord(boot.port(), &r, data.data()), PICBOOT_E_ARGUMENT);
  // A block of one byte is half an address when each address holds two bytes, so no packet could
  // start the next block at a whole address.
  const BootRecord write = Record(PICBOOT_WRITE_FLASH, 4, 0x0200, 1, 2);  // no whole address fits a block
  EXPECT_EQ(picboot::WriteRecord(boot.port(), &write, data.data()), PICBOOT_E_ARGUMENT);
  EXPECT_EQ(picboot::ReadRecord(boot.port(), nullptr, data.data()), PICBOOT_E_ARGUMENT);
  EXPECT_TRUE(boot.sent.empty());
}

}  // namespace
