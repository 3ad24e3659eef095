// The frame exchange through the real link library against simulated meters.
#include "meter/multiusb.h"

#include <fcntl.h>

#include <gtest/gtest.h>

#include "meter/version.h"
#include "platform/testing/scripted_prompter.h"
#include "tests/link/simulated_devices.h"

namespace {

using ardv::testing::ScratchDeviceDir;
using ardv::testing::SimulatedDevices;
using Bytes = std::vector<std::uint8_t>;

// Drives the meter frame exchange over simulated devices and checks three things together: the
// bytes on the wire, the reply handed to the caller, and the session's TimeOut flag. A test either
// calls Exchange, which opens the meter in UsbId, writes, reads and closes, or makes those calls
// one by one to look between them. TimeOut links one command to the next: a read without an answer
// sets it and shows one message, and later reads then return zeros without touching the device.
// The prompter, the lookup list and the simulator's transfer log are the witnesses.
constexpr std::uint32_t kMeter = 0x1A2B;
// The top bit is set, so the cast to int32_t makes this id negative; ids of that kind must survive
// the trip through the signed UsbId.
constexpr std::uint32_t kSilent = 0x80000005;
const std::vector<int> kVersionFrame{0xF0, 0, 0, 0, 0, 0, 0, 0, 0};
const std::string kVersionFrameText = "F0 00 00 00 00 00 00 00 00";

// Treats the handle as a file descriptor: F_GETFD fails with -1 once the descriptor is closed. The
// answer holds only while no later open has reused the number.
bool IsOpen(ardv::Handle h) {
  return fcntl(static_cast<int>(h), F_GETFD) != -1;
}

// Records every message and what the session looked like when it was shown.
class WatchingPrompter : public platform::fakes::ScriptedPrompter {
 public:
  platform::Answer show(const platform::Message& message) override {
    // Taken before the base class records the message, so a test can tell whether the handles were
    // closed before or after the user saw it.
    if (usb) handlesAtMessage.push_back({usb->writeHandle(), usb->readHandle()});
    return ScriptedPrompter::show(message);
  }
  // Borrowed, and may stay null; messages are then recorded without handles.
  const meter::Multiusb* usb = nullptr;
  std::vector<std::pair<ardv::Handle, ardv::Handle>> handlesAtMessage;
};

class Multiusb : public ::testing::Test {
 protected:
  Multiusb() {
    sim_.add(kMeter, 13, {1, 6, 1});
    sim_.add(kSilent, 13);
    sim_.service().setSilent(kSilent, true);
    // Safe to take here because the members are already constructed when the constructor body
    // runs.
    prompter_.usb = &usb_;
    session_.UsbId = static_cast<std::int32_t>(kMeter);
  }

  meter::MessageLookup Lookup() {
    return [this](const std::string& language, const std::string& key, const std::string& fallback) {
      // Logs the arguments and returns a text different from the key, so a test can see that the
      // shown text came from the lookup.
      lookups_.push_back(language + "|" + key + "|" + fallback);
      return "text of " + key;
    };
  }

  SimulatedDevices sim_;
  meter::SessionState session_;
  WatchingPrompter prompter_;
  std::vector<std::string> lookups_;
  // Must stay the last member: it is built from the session, the prompter and the link above it,
  // and is destroyed before them.
  meter::Multiusb usb_{session_, prompter_, Lookup(), sim_.link};
};

TEST_F(Multiusb, ACommandCycleWritesNineBytesReadsTheReplyAndClosesTheSession) {
  Bytes reply = usb_.Exchange(kVersionFrame, 5, "Missing Dorvane");
  // The reply echoes F0, then carries device type 13 (0D on the wire) and the first two version
  // numbers, 1 and 6. With five bytes asked for, the third number is not among them.
  EXPECT_EQ(reply, (Bytes{0xF0, 1, 13, 1, 6}));
  EXPECT_FALSE(session_.TimeOut);
  // The text is looked up even though the meter answers and no message is shown.
  EXPECT_EQ(lookups_, std::vector<std::string>{"English|Missing Dorvane|"});
  EXPECT_TRUE(prompter_.shown.empty());
  EXPECT_EQ(usb_.writeHandle(), ardv::kClosedHandle);
  EXPECT_EQ(usb_.readHandle(), ardv::kClosedHandle);
  EXPECT_EQ(sim_.transfers(kMeter, 'W'), std::vector<std::string>{kVersionFrameText});
  EXPECT_EQ(sim_.transfers(kMeter, 'R'), std::vector<std::string>{"F0 01 0D 01 06"});
}

TEST_F(Multiusb, ASilentMeterCostsOneTimeLimitOneMessageAndThenNothing) {
  session_.UsbId = static_cast<std::int32_t>(kSilent);
  // The first pass waits, sets TimeOut and shows the message; the other two find the flag set and
  // return the same five zeros at once.
  for (int command = 0; command < 3; ++command)
    EXPECT_EQ(usb_.Exchange(kVersionFrame, 5, "Missing Dorvane"), Bytes(5, 0));
  EXPECT_TRUE(session_.TimeOut);
  ASSERT_EQ(prompter_.shown.size(), 1u);
  EXPECT_EQ(prompter_.shown[0].text, "text of Missing Dorvane");
  EXPECT_EQ(prompter_.shown[0].caption, "");
  EXPECT_EQ(prompter_.shown[0].buttons, platform::Buttons::Ok);
  EXPECT_EQ(lookups_.size(), 3u);  // looked up on every command all the same
  // Writes still go out while TimeOut holds; only the first read waited.
  EXPECT_EQ(sim_.transfers(kSilent, 'W').size(), 3u);
  // One empty entry is one read that was tried and brought no bytes; the second and third commands
  // add none.
  EXPECT_EQ(sim_.transfers(kSilent, 'R'), std::vector<std::string>{""});
}

TEST_F(Multiusb, AnEmptyReadClosesBothHandlesBeforeTheMessage) {
  EXPECT_TRUE(usb_.UsbOpen(static_cast<std::int32_t>(kSilent)));
  // Copied now, because the failed read resets the session's own handles and the descriptors could
  // not be checked afterwards.
  const ardv::Handle write = usb_.writeHandle(), read = usb_.readHandle();
  usb_.UsbWriteFrame(kVersionFrame, 9);
  EXPECT_EQ(usb_.UsbReadFrame(5, "gone", true, "Caption"), Bytes(5, 0));
  ASSERT_EQ(prompter_.handlesAtMessage.size(), 1u);
  // Closed handles at this moment prove the order: close first, then show the message.
  EXPECT_EQ(prompter_.handlesAtMessage[0], std::make_pair(ardv::kClosedHandle, ardv::kClosedHandle));
  EXPECT_FALSE(IsOpen(write));
  EXPECT_FALSE(IsOpen(read));
  EXPECT_EQ(prompter_.shown[0].caption, "Caption");
  usb_.UsbClose();  // the caller's own close meets a closed session
  usb_.UsbClose();
}

TEST_F(Multiusb, WithTimeOutSetAReadDoesNoIoAndShowsNothing) {
  // This meter does answer, so the zeros below can come only from the flag. Opening, writing and
  // closing leave the flag set.
  session_.TimeOut = true;
  usb_.UsbOpen(static_cast<std::int32_t>(kMeter));
  usb_.UsbWriteFrame(kVersionFrame, 9);
  EXPECT_EQ(usb_.UsbReadFrame(5, "Missing Dorvane", true, ""), Bytes(5, 0));
  usb_.UsbClose();
  EXPECT_TRUE(session_.TimeOut);
  EXPECT_TRUE(prompter_.shown.empty());
  EXPECT_EQ(sim_.transfers(kMeter, 'W').size(), 1u);
  EXPECT_TRUE(sim_.transfers(kMeter, 'R').empty());
}

TEST_F(Multiusb, AShortReplyIsZeroFilledAndCountsAsAnAnswer) {
  // LitEEprom answers 2 bytes; asking for 5 leaves the last three at 0.
  Bytes reply = usb_.Exchange({0xFE, 0x02, 0x01, 0, 0, 0, 0, 0, 0}, 5, "Missing Dorvane");
  EXPECT_EQ(reply.size(), 5u);
  EXPECT_EQ(reply[0], 0xFE);
  // Asking for five bytes fixes the reply's size at five whatever arrives, so callers can index it
  // without checking the length.
  EXPECT_EQ((Bytes{reply[2], reply[3], reply[4]}), Bytes(3, 0));
  EXPECT_FALSE(session_.TimeOut);
  EXPECT_TRUE(prompter_.shown.empty());
}

TEST_F(Multiusb, AWriteIsTriedAtMostThreeTimes) {
  struct Case {
    int refused;
    std::size_t attempts;
    bool answered;
  };
  // With 2 refusals the third attempt gets through and the meter answers. With 3 or 5, all three
  // attempts are used up, no frame arrives, and the read that follows times out.
  for (auto c :
       {Case{0, 1, true}, Case{1, 2, true}, Case{2, 3, true}, Case{3, 3, false}, Case{5, 3, false}}) {
    // A fresh simulator and session per case, so that neither leftover refusals nor a set TimeOut
    // reaches the next one.
    SimulatedDevices sim;
    sim.add(kMeter);
    sim.service().refuseWrites(kMeter, c.refused);
    meter::SessionState session;
    session.UsbId = static_cast<std::int32_t>(kMeter);
    platform::fakes::ScriptedPrompter prompter;
    meter::Multiusb usb(session, prompter, nullptr, sim.link);
    usb.Exchange(kVersionFrame, 5, "Missing Dorvane");
    EXPECT_EQ(sim.transfers(kMeter, 'W').size(), c.attempts) << c.refused << " refused";
    EXPECT_EQ(session.TimeOut, !c.answered) << c.refused << " refused";
  }
}

TEST_F(Multiusb, AnUnknownIdTakesTheTimeOutPath) {
  EXPECT_FALSE(usb_.UsbOpen(0x7777));
  // A failed open does not stop the caller: the write and read run on closed handles, and the read
  // reports the failure.
  usb_.UsbWriteFrame(kVersionFrame, 9);
  EXPECT_EQ(usb_.UsbReadFrame(2, "Missing", true, ""), Bytes(2, 0));
  EXPECT_TRUE(session_.TimeOut);
  EXPECT_EQ(prompter_.shown.size(), 1u);
  EXPECT_EQ(usb_.writeHandle(), ardv::kClosedHandle);
}

TEST_F(Multiusb, TheResetIsTwelveZeroBytesAndNoRead) {
  // The length follows the count passed in, here 12 where the command frames have 9.
  usb_.SendOnly(std::vector<int>(12, 0), 12);
  EXPECT_EQ(sim_.transfers(kMeter, 'W'), std::vector<std::string>{"00 00 00 00 00 00 00 00 00 00 00 00"});
  EXPECT_TRUE(sim_.transfers(kMeter, 'R').empty());
  EXPECT_EQ(usb_.readHandle(), ardv::kClosedHandle);
}

TEST_F(Multiusb, TheVersionRequestShowsNoMessageAndKeepsUsbId) {
  // The numbers 1, 6, 1 given to the simulated meter become "1.61", after the device type in
  // brackets.
  EXPECT_EQ(meter::LitVersion(usb_, static_cast<std::int32_t>(kMeter)), "Dorvane (13) 1.61");
  EXPECT_FALSE(session_.TimeOut);
  // The silent meter still sets TimeOut, but this path neither looks up nor shows a text, and the
  // id passed in does not replace the session's UsbId.
  meter::LitVersion(usb_, static_cast<std::int32_t>(kSilent));
  EXPECT_TRUE(session_.TimeOut);
  EXPECT_TRUE(prompter_.shown.empty());
  EXPECT_TRUE(lookups_.empty());
  EXPECT_EQ(session_.UsbId, static_cast<std::int32_t>(kMeter));
}

TEST(MultiusbWithoutDriver, EveryCommandTimesOutWithItsMessage) {
  ScratchDeviceDir empty;
  meter::LoadedLinkLibrary link(DORVANE_OUT_DIR);
  meter::SessionState session;
  session.UsbId = 5;
  platform::fakes::ScriptedPrompter prompter;
  meter::Multiusb usb(session, prompter, nullptr, link);
  EXPECT_FALSE(usb.UsbOpen(5));
  EXPECT_EQ(usb.Exchange(kVersionFrame, 5, "Missing Dorvane"), Bytes(5, 0));
  EXPECT_TRUE(session.TimeOut);
  // One message for the failed exchange even with a null lookup; the failed UsbOpen before it
  // showed none.
  EXPECT_EQ(prompter.shown.size(), 1u);
}

}  // namespace
