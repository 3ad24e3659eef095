// Building the device list against simulated devices.
#include "meter/device_scan.h"

#include <gtest/gtest.h>

#include "platform/testing/scripted_prompter.h"
#include "tests/link/simulated_devices.h"

namespace {

using ardv::testing::SimulatedDevices;

// Runs ScanDevices against simulated meters and checks which of them get a line, what the line
// says and what the scan leaves in the session. The scan probes through usb_, which shares
// session_ with the test, so UsbId and TimeOut show the last probe unless the previous meter is
// found again. The fixture mixes answering and silent devices; two further tests cover too many
// devices and no service at all.
constexpr std::int32_t kAnswering = 0x1A2B;
constexpr std::int32_t kSilent = 0x2B3C;
// Has the top bit set, so it is negative as the signed id of the link and the list. The simulator
// takes the same bits unsigned.
constexpr std::int32_t kVane = static_cast<std::int32_t>(0x80000009u);

class DeviceScan : public ::testing::Test {
 protected:
  DeviceScan() {
    sim_.add(kAnswering, 13, {1, 6, 1});
    sim_.add(kSilent, 13);
    sim_.add(static_cast<std::uint32_t>(kVane), 14, {2, 0, 3});
    // The silent device sits between two that answer, so the scan has to go on after a time-out.
    sim_.service().setSilent(kSilent, true);
  }
  meter::DeviceList Scan() { return meter::ScanDevices(session_, usb_, sim_.link); }

  // Comes before usb_, which is built with its link.
  SimulatedDevices sim_;
  meter::SessionState session_;
  platform::fakes::ScriptedPrompter prompter_;
  meter::Multiusb usb_{session_, prompter_, nullptr, sim_.link};
};

TEST_F(DeviceScan, ListsTheDevicesThatAnswerInTheDriversOrder) {
  auto list = Scan();
  ASSERT_EQ(list.lines.size(), 2u);
  // Version {1, 6, 1} is shown as 1.61, and {2, 0, 3} below as 2.03.
  EXPECT_EQ(list.lines[0].text, "Dorvane (13) 1.61");
  EXPECT_EQ(list.lines[0].uniqueId, kAnswering);
  // Type 14 gets no name here, so the text starts with the space that would follow one.
  EXPECT_EQ(list.lines[1].text, " (14) 2.03");
  EXPECT_EQ(list.lines[1].uniqueId, kVane);
  // The parts of the line, for those that show it otherwise (dorvane-cli's JSON).
  EXPECT_EQ(list.lines[0].productType, 13);
  EXPECT_EQ(list.lines[0].firmware, "1.61");
  EXPECT_EQ(list.lines[1].productType, 14);
  EXPECT_EQ(list.lines[1].firmware, "2.03");
  EXPECT_EQ(list.selected, -1);
  EXPECT_TRUE(prompter_.shown.empty());
  EXPECT_EQ(session_.UsbId, kVane);  // no previous id: the last one probed
  // The silent device's time-out was cleared by the answer of the one probed after it.
  EXPECT_FALSE(session_.TimeOut);
}

TEST_F(DeviceScan, FindsThePreviousMeterAgainAndKeepsItsId) {
  session_.UsbId = kVane;
  session_.TimeOut = true;  // a probe clears it, so a meter seen before is reachable again
  auto list = Scan();
  // An index into the lines, not the driver's position: kVane is the third device but the second
  // line.
  EXPECT_EQ(list.selected, 1);
  EXPECT_EQ(session_.UsbId, kVane);
  EXPECT_EQ(Scan().lines.size(), list.lines.size());  // a rescan lists the same
}

TEST_F(DeviceScan, ALastSilentDeviceLeavesItsIdAndTimeOut) {
  // With kVane gone, the silent device is the last one probed and nothing clears its time-out.
  sim_.service().unplug(static_cast<std::uint32_t>(kVane));
  auto list = Scan();
  ASSERT_EQ(list.lines.size(), 1u);
  EXPECT_EQ(session_.UsbId, kSilent);
  EXPECT_TRUE(session_.TimeOut);
  EXPECT_TRUE(prompter_.shown.empty());
}

TEST(DeviceScanOfManyDevices, ProbesNoMoreThanUsbCanAddress) {
  SimulatedDevices sim;
  constexpr std::uint32_t kFirst = 0x1000;
  for (std::uint32_t i = 0; i < meter::kMaxDevices + 3; ++i) sim.add(kFirst + i, 13, {1, 6, 1});
  meter::SessionState session;
  platform::fakes::ScriptedPrompter prompter;
  meter::Multiusb usb(session, prompter, nullptr, sim.link);
  const auto list = meter::ScanDevices(session, usb, sim.link);
  ASSERT_EQ(list.lines.size(), static_cast<std::size_t>(meter::kMaxDevices));
  EXPECT_EQ(list.lines.back().uniqueId, static_cast<std::int32_t>(kFirst + meter::kMaxDevices - 1));
  // Checks the traffic as well as the list: a device that was probed and then dropped would have a
  // write on record.
  for (std::uint32_t id = kFirst + meter::kMaxDevices; id < kFirst + meter::kMaxDevices + 3; ++id) {
    EXPECT_TRUE(sim.transfers(id, 'W').empty()) << "the device past the limit was asked: " << std::hex << id;
  }
}

TEST(DeviceScanWithoutDriver, ListsNothingAndKeepsUsbId) {
  // A directory in which no service runs, so the scan finds no device to probe.
  ardv::testing::ScratchDeviceDir empty;
  meter::LoadedLinkLibrary link(DORVANE_OUT_DIR);
  meter::SessionState session;
  session.UsbId = 77;
  platform::fakes::ScriptedPrompter prompter;
  meter::Multiusb usb(session, prompter, nullptr, link);
  EXPECT_TRUE(meter::ScanDevices(session, usb, link).lines.empty());
  // No probe took place, so nothing replaced the id.
  EXPECT_EQ(session.UsbId, 77);
}

}  // namespace
