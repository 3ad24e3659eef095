// Faults on demand at the socket level: each kind starts after the frames it
// lets through, does what it says to replies, reads and the EEPROM, and is
// cleared again.
#include <gtest/gtest.h>

#include <thread>

#include "raw_client.h"
#include "sim/service.h"

namespace sim {
namespace {

using namespace std::chrono_literals;
using testing::RawClient;

// Checks over a real Unix socket how an injected fault changes what one simulated device does with
// frames, replies and EEPROM. The fixture starts a Service in a temporary directory, the tests arm
// and clear faults through its methods, and RawClient sees the result as a program would. On the
// wire, a write tells how many bytes were taken, an empty read means a time-out, and nullopt means
// that the connection ended or nothing came in time. Where an acknowledgement proves too little,
// eepromAt looks into the device's memory directly.
constexpr std::uint32_t kMeter = 0x1A2B;
const Bytes kVersionRequest{0xF0, 0, 0, 0, 0, 0, 0, 0, 0};
// Has to agree with the DeviceSpec in SetUp: the type 13 given there is the third byte here.
const Bytes kVersionReply{0xF0, 1, 13, 1, 6};

// Padded to nine bytes like the version request, so a write of it is expected to answer 9. The
// device acknowledges it with two bytes, 0xFF and the value.
Bytes eepromWrite(std::uint8_t address, std::uint8_t value) {
  return {0xFF, address, value, 0, 0, 0, 0, 0, 0};
}

class Faults : public ::testing::Test {
 protected:
  void SetUp() override {
    ServiceOptions options;
    options.directory = dir.path();
    // Reads without a reply end empty after this time. It must stay well below RawClient's 5 s
    // receive limit, or such a read would give nullopt instead of empty bytes.
    options.timeLimit = 20ms;
    options.keepTrace = true;
    service = std::make_unique<Service>(options);
    service->addDevice(DeviceSpec{kMeter, 13, {1, 6, 1}});
    service->start();
  }
  // Opens a new connection on each call. The socket exists while the device is in its firmware
  // state, so after an unplug this needs a plug first.
  RawClient meter() { return RawClient(service->socketPath(kMeter, DeviceState::Firmware)); }
  std::uint8_t eepromAt(std::size_t address) { return service->memory(kMeter).eeprom[address]; }

  // Declared before the service so that it is destroyed after it: the service goes first, then its
  // directory is removed.
  testing::TempDir dir;
  std::unique_ptr<Service> service;
};

TEST_F(Faults, EachFrameFaultStartsAfterTheFramesItLetsThrough) {
  struct Case {
    FaultKind kind;
    Bytes faultyReply;  // what a read of 5 gets once the fault started
  };
  Bytes garbled = kVersionReply;
  // The length stays 5 and each byte is flipped with the same mask: F0 01 0D 01 06 becomes AA 5B
  // 57 5B 5C.
  for (auto& byte : garbled) byte ^= 0x5A;
  for (const auto& [kind, faultyReply] : {Case{FaultKind::SilentAfter, {}}, Case{FaultKind::Garbled, garbled},
                                          Case{FaultKind::Short, {0xF0}}}) {
    SCOPED_TRACE(faultKindName(kind));
    // The second field is the number of frames let through, so frames 1 and 2 are answered
    // properly and the fault shows from frame 3 on.
    service->setFault(kMeter, {kind, 2});
    RawClient client = meter();
    for (int frame = 0; frame < 2; ++frame) {
      EXPECT_EQ(client.write(kVersionRequest), 9u);
      EXPECT_EQ(client.read(5), kVersionReply) << "frame " << frame << " goes through";
    }
    for (int frame = 0; frame < 2; ++frame) {
      EXPECT_EQ(client.write(kVersionRequest), 9u) << "the frame is taken";
      EXPECT_EQ(client.read(5), faultyReply);
    }
    service->clearFaults(kMeter);
    client.write(kVersionRequest);
    EXPECT_EQ(client.read(5), kVersionReply) << "sound again";
  }
}

TEST_F(Faults, ShortReplyIsAlwaysFewerBytesThanAsked) {
  service->setFault(kMeter, {FaultKind::Short, 0});
  RawClient client = meter();
  client.write(kVersionRequest);
  // Fewer than one byte is zero bytes. The read still has to be answered, as nullopt would not
  // compare equal to empty Bytes.
  EXPECT_EQ(client.read(1), Bytes{});
}

TEST_F(Faults, SilentAndHangingDevicesActOnNoFrame) {
  for (FaultKind kind : {FaultKind::SilentAfter, FaultKind::Hang}) {
    SCOPED_TRACE(faultKindName(kind));
    service->setFault(kMeter, {kind, 1});
    RawClient client = meter();
    EXPECT_EQ(client.write(eepromWrite(0x10, 0x11)), 9u);
    // Taken in full on the wire although the device ignores it, so only the memory shows the
    // difference. The check below relies on cell 0x20 not holding 0x22 beforehand.
    EXPECT_EQ(client.write(eepromWrite(0x20, 0x22)), 9u);
    EXPECT_EQ(eepromAt(0x10), 0x11);
    EXPECT_NE(eepromAt(0x20), 0x22) << "the frame after the fault reached the firmware";
    service->clearFaults(kMeter);
  }
}

TEST_F(Faults, UnplugAfterEndsTheConnectionAtTheNextFrameAndIsSpent) {
  service->setFault(kMeter, {FaultKind::UnplugAfter, 1});
  RawClient client = meter();
  EXPECT_EQ(client.write(kVersionRequest), 9u);
  EXPECT_EQ(client.read(5), kVersionReply);
  EXPECT_EQ(client.write(eepromWrite(0x20, 0x22)), std::nullopt) << "no answer: the connection ended";
  EXPECT_EQ(service->state(kMeter), DeviceState::Unplugged);
  EXPECT_FALSE(std::filesystem::exists(service->socketPath(kMeter, DeviceState::Firmware)));
  EXPECT_NE(eepromAt(0x20), 0x22);

  service->plug(kMeter);
  // The old connection ended with the unplug, so a new one is needed. Three frames are more than
  // the one the fault let through: were it still armed, the second would end this connection too.
  RawClient again = meter();
  for (int frame = 0; frame < 3; ++frame) {
    again.write(kVersionRequest);
    EXPECT_EQ(again.read(5), kVersionReply) << "plugged back, the device is sound";
  }
}

TEST_F(Faults, HangingDeviceNeverAnswersAReadNorClosesUntilCleared) {
  service->setFault(kMeter, {FaultKind::Hang, 0});
  RawClient client = meter();
  EXPECT_EQ(client.write(kVersionRequest), 9u);
  // Sent without waiting, because read() would block here and leave no chance to clear the fault
  // while the read is held.
  ASSERT_TRUE(client.askToRead(5));
  client.waitAtMost(300ms);  // fifteen times the service's time limit
  EXPECT_EQ(client.receive(), std::nullopt) << "a read was answered";
  EXPECT_EQ(service->state(kMeter), DeviceState::Firmware);

  service->clearFaults(kMeter);
  client.waitAtMost(5s);
  // receive() hands over the raw packet, so the tag 'r' is still there with no data behind it.
  // Getting it also shows that the earlier nullopt was a wait running out, not a closed
  // connection.
  EXPECT_EQ(client.receive(), Bytes{'r'}) << "the held read ends with zero bytes, on the same connection";
  client.write(kVersionRequest);
  EXPECT_EQ(client.read(5), kVersionReply);
}

TEST_F(Faults, ClientGivingUpOnAHangingDeviceLeavesTheServiceSound) {
  service->setFault(kMeter, {FaultKind::Hang, 0});
  {
    RawClient client = meter();
    client.write(kVersionRequest);
    client.askToRead(5);
  }  // closed while its read is held, as the link library does after its time limit
  RawClient other = meter();
  EXPECT_EQ(other.write(kVersionRequest), 9u) << "the service still serves the device";
  service->clearFaults(kMeter);
  // A new request is needed, since the frames sent during the hang were taken but not acted on.
  other.write(kVersionRequest);
  EXPECT_EQ(other.read(5), kVersionReply);
}

TEST_F(Faults, AFaultLastingSomeFramesLeavesTheDeviceSoundAfterThem) {
  // The last field is how many frames the fault lasts: frame 1 is answered, 2 and 3 are silent, 4
  // and 5 are answered again.
  service->setFault(kMeter, {FaultKind::SilentAfter, 1, -1, 2});
  RawClient client = meter();
  for (const Bytes& expected : {kVersionReply, Bytes{}, Bytes{}, kVersionReply, kVersionReply}) {
    client.write(kVersionRequest);
    EXPECT_EQ(client.read(5), expected);
  }
}

TEST_F(Faults, AHangForOneFrameReleasesTheHeldReadWhenTheNextFrameComes) {
  service->setFault(kMeter, {FaultKind::Hang, 0, -1, 1});
  RawClient held = meter(), next = meter();
  held.write(kVersionRequest);
  ASSERT_TRUE(held.askToRead(5));
  held.waitAtMost(100ms);
  EXPECT_EQ(held.receive(), std::nullopt);
  // This second frame is past the one-frame hang, so it is served normally. Its reply must go to
  // the read on this connection and not to the older held one.
  next.write(kVersionRequest);
  held.waitAtMost(5s);
  EXPECT_EQ(held.receive(), Bytes{'r'}) << "the held read ends empty";
  EXPECT_EQ(next.read(5), kVersionReply);
}

TEST_F(Faults, StuckCellKeepsItsValueAndTheWriteIsAcknowledged) {
  const std::uint8_t before = eepromAt(0x6B);
  service->stickEepromByte(kMeter, 0x6B);
  RawClient client = meter();
  // Differs from the old value in every bit, so a write that got through could not go unnoticed.
  const std::uint8_t written = static_cast<std::uint8_t>(before ^ 0xFF);
  EXPECT_EQ(client.write(eepromWrite(0x6B, written)), 9u);
  EXPECT_EQ(client.read(2), (Bytes{0xFF, written})) << "acknowledged as usual";
  client.write(eepromWrite(0x6C, 0x42));
  EXPECT_EQ(eepromAt(0x6B), before);
  EXPECT_EQ(eepromAt(0x6C), 0x42) << "its neighbour is sound";
  // The acknowledgement for 0x6C was left unread; the reply to this request replaces it.
  client.write(Bytes{0xFE, 0x6B, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(client.read(2), (Bytes{0xFE, before})) << "reading it back shows the old value";
}

TEST_F(Faults, StuckCellStaysWithAFrameFaultUntilEverythingIsCleared) {
  service->stickEepromByte(kMeter, 0x6B);
  // Armed after the cell is stuck, to show that setting a frame fault does not free the cell.
  service->setFault(kMeter, {FaultKind::SilentAfter, 1});
  const std::uint8_t before = eepromAt(0x6B);
  RawClient client = meter();
  client.write(eepromWrite(0x6B, static_cast<std::uint8_t>(before ^ 1)));
  EXPECT_EQ(client.read(2)->size(), 2u);
  EXPECT_EQ(eepromAt(0x6B), before);
  client.write(kVersionRequest);
  EXPECT_EQ(client.read(5), Bytes{}) << "and silent after one frame";

  // An empty fault clears the silence and the stuck cell together, so the same write now changes
  // the memory.
  service->setFault(kMeter, {});
  client.write(eepromWrite(0x6B, static_cast<std::uint8_t>(before ^ 1)));
  EXPECT_EQ(client.read(2)->size(), 2u);
  EXPECT_EQ(eepromAt(0x6B), before ^ 1);
}

TEST_F(Faults, OnlyFramesTheDeviceTakesAreCounted) {
  service->setFault(kMeter, {FaultKind::SilentAfter, 1});
  service->refuseWrites(kMeter, 1);
  RawClient client = meter();
  // Neither this control request, nor the read, nor the refused write below may use up the one
  // frame that is let through.
  RawClient(service->directory() / "ARDVUSBCTRL").control(0x220000, 0);
  EXPECT_EQ(client.read(5), Bytes{});
  EXPECT_EQ(client.write(kVersionRequest), 0u) << "refused";
  EXPECT_EQ(client.write(kVersionRequest), 9u);
  EXPECT_EQ(client.read(5), kVersionReply) << "the one frame let through";
  client.write(kVersionRequest);
  EXPECT_EQ(client.read(5), Bytes{});
}

TEST_F(Faults, BadFaultsAreRefused) {
  // 256 and -1 lie just outside what a one-byte address can reach, 0 to 255.
  EXPECT_THROW(service->stickEepromByte(kMeter, 256), std::invalid_argument);
  EXPECT_THROW(service->stickEepromByte(kMeter, -1), std::invalid_argument);
  EXPECT_THROW(service->setFault(kMeter, {FaultKind::SilentAfter, -1}), std::invalid_argument);
  EXPECT_THROW(service->setFault(kMeter, {FaultKind::Hang, 0, -1, -2}), std::invalid_argument);
  // The fault itself is valid, as other tests use it; the id is refused because no such device was
  // added.
  EXPECT_THROW(service->setFault(0x99, {FaultKind::Hang, 0}), std::invalid_argument);
}

}  // namespace
}  // namespace sim
