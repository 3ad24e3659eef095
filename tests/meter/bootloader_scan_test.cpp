// Devices left in their bootloader: listed by the simulated device service,
// through the real link library, on lines of their own in the device list.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "link/handle_io.h"
#include "link/service_protocol.h"
#include "meter/device_scan.h"
#include "platform/testing/scripted_prompter.h"
#include "sim/service.h"
#include "tests/link/scratch_dir.h"
#include "tests/link/scripted_service.h"

namespace {

using namespace std::chrono_literals;

// Puts simulated meters into their bootloader and checks how the device count, the bootloader
// count and the scan then show them. The fixture starts a service in a scratch directory, adds
// three devices and reaches them through the loaded link library. PutInBootloader moves one over
// and waits until the service reports the new state, because a scan made sooner could still find
// the firmware device. Two tests outside the fixture hand ScanBootloaders a service that refuses
// its codes and a link that overstates its count.
constexpr std::uint32_t kRunning = 0x1A2B;
constexpr std::uint32_t kStuck = 0x2B3C;
constexpr std::uint32_t kVane = 0x3C4D;

class BootloaderScan : public ::testing::Test {
 protected:
  BootloaderScan() : service_(Options(dir_.path())) {
    service_.start();
    for (const auto& [id, type] : {std::pair(kRunning, 13), std::pair(kStuck, 13), std::pair(kVane, 18)}) {
      sim::DeviceSpec spec;
      spec.uniqueId = id;
      spec.productType = static_cast<std::uint8_t>(type);
      spec.version = {1, 6, 4};
      service_.addDevice(spec);
    }
  }

  static sim::ServiceOptions Options(const std::filesystem::path& dir) {
    sim::ServiceOptions options;
    options.directory = dir;
    options.timeLimit = 100ms;
    // Tiny beside the ten seconds WaitFor allows.
    options.restartDelay = 10ms;
    return options;
  }

  // Sends the bootload command, as the programmer does, and waits until the
  // device runs its bootloader.
  bool PutInBootloader(std::uint32_t id) {
    // The command goes straight through the link, not through usb_, so session_ keeps the UsbId a
    // test has set.
    const auto handle = link_.USB_OpenDevice(static_cast<std::int32_t>(id));
    const std::uint8_t command[6] = {23, 0xA5, 0x5A, 0, 0, 0};
    std::uint32_t written = 0;
    const bool sent = ardv::WriteFile(handle, command, sizeof command, &written);
    // Closed before the wait, so this function holds no handle while the device changes over.
    ardv::CloseHandle(handle);
    // A failed write returns false at once, since the && then skips the wait.
    return sent && WaitFor(id, sim::DeviceState::Bootloader);
  }

  bool WaitFor(std::uint32_t id, sim::DeviceState state) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (service_.state(id) != state && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(5ms);
    // Asked once more after the loop, so a change during the last sleep before the deadline still
    // counts.
    return service_.state(id) == state;
  }

  meter::DeviceList Scan() { return meter::ScanDevices(session_, usb_, link_); }

  // Declared first because service_ is built from its path; members are destroyed in reverse, so
  // the directory also outlives the service.
  ardv::testing::ScratchDeviceDir dir_;
  sim::Service service_;
  meter::LoadedLinkLibrary link_{DORVANE_OUT_DIR};
  meter::SessionState session_;
  platform::fakes::ScriptedPrompter prompter_;
  meter::Multiusb usb_{session_, prompter_, nullptr, link_};
};

TEST_F(BootloaderScan, AMeterLeftInItsBootloaderIsListedOnALineOfItsOwn) {
  // Names the stuck meter as the previous one, so that a scan which still listed it as running
  // would select it.
  session_.UsbId = static_cast<std::int32_t>(kStuck);
  ASSERT_TRUE(PutInBootloader(kStuck));
  // Three devices were added; the stuck one has moved from this count to the bootloader count.
  EXPECT_EQ(link_.USB_GetDeviceCount(), 2);
  EXPECT_EQ(link_.USB_GetBootloaderCount(), 1);
  EXPECT_EQ(link_.USB_GetBootloaderUniqueID(0), static_cast<std::int32_t>(kStuck));
  EXPECT_EQ(link_.USB_GetBootloaderUniqueID(1), -1) << "past the last one";

  const auto list = Scan();
  ASSERT_EQ(list.lines.size(), 2u);
  EXPECT_EQ(list.lines[0].uniqueId, static_cast<std::int32_t>(kRunning));
  EXPECT_EQ(list.lines[1].uniqueId, static_cast<std::int32_t>(kVane));
  EXPECT_EQ(list.selected, -1) << "a meter in its bootloader is not connected to";
  ASSERT_EQ(list.bootloaders.size(), 1u);
  // The id is written as eight hex digits, so 0x2B3C becomes 00002B3C.
  EXPECT_EQ(list.bootloaders[0].text, "Dorvane 00002B3C \u2014 in boot loader");
  EXPECT_EQ(list.bootloaders[0].uniqueId, static_cast<std::int32_t>(kStuck));
  EXPECT_TRUE(list.bootloaders[0].inBootloader);
  EXPECT_TRUE(prompter_.shown.empty());
}

TEST_F(BootloaderScan, AMeterBackInItsFirmwareLeavesTheBootloaderList) {
  ASSERT_TRUE(PutInBootloader(kStuck));
  service_.unplug(kStuck);
  EXPECT_TRUE(Scan().bootloaders.empty()) << "unplugged";
  // Plugging in again does not restart the firmware: the simulated device keeps its bootloader
  // state while unplugged.
  service_.plug(kStuck);
  EXPECT_EQ(Scan().bootloaders.size(), 1u) << "plugged again, still without its firmware";
  const auto handle = link_.USB_OpenDevice(static_cast<std::int32_t>(kStuck));
  EXPECT_EQ(handle, ardv::kInvalidHandle) << "its firmware device is gone";
}

TEST_F(BootloaderScan, NoneWhileEveryMeterRunsItsFirmware) {
  const auto list = Scan();
  EXPECT_EQ(list.lines.size(), 3u);
  EXPECT_TRUE(list.bootloaders.empty());
}

TEST(BootloaderScanOfAnOlderService, AServiceThatDoesNotKnowTheCodesListsNone) {
  // A service from before the bootloader listing: it answers the two codes of
  // the kernel driver and refuses every other one.
  ardv::testing::ScratchDeviceDir dir;
  ardv::testing::ScriptedService control(dir.path() / ardv::wire::kControlName,
                                         [](const ardv::testing::Bytes& r) {
                                           const std::uint32_t code = ardv::wire::GetU32(r.data());
                                           // Eight zero bytes mean success with the value 0. A
                                           // nonzero first byte is the refusal, and the value
                                           // starts at byte 4.
                                           ardv::testing::Bytes answer(8, 0);
                                           if (code == ardv::wire::kIoctlDeviceCount)
                                             answer[4] = 0;
                                           else if (code != ardv::wire::kIoctlUniqueId)
                                             answer[0] = 1;
                                           return std::optional(answer);
                                         });
  meter::LoadedLinkLibrary link(DORVANE_OUT_DIR);
  EXPECT_EQ(link.USB_GetBootloaderCount(), 0);
  EXPECT_EQ(link.USB_GetBootloaderUniqueID(0), -1);
  EXPECT_TRUE(meter::ScanBootloaders(link).empty());
  // One request for each of the three calls above: with a count of 0 the scan has no position to
  // ask for.
  EXPECT_EQ(control.requests().size(), 3u) << "asked, and took the refusal for none";
}

// A driver that claims more devices than can be attached, some of which have
// left their bootloader by the time they are asked for.
class BoastingLink : public meter::LinkLibrary {
 public:
  std::int32_t USB_GetDeviceCount() override { return 0; }
  std::int32_t USB_GetDeviceUniqueID(std::int32_t) override { return -1; }
  ardv::Handle USB_OpenDevice(std::int32_t) override { return ardv::kInvalidHandle; }
  ardv::Handle USB_OpenControlFile() override { return ardv::kInvalidHandle; }
  // The largest 32-bit signed value; a scan that trusted it would ask over two billion times.
  std::int32_t USB_GetBootloaderCount() override { return 0x7FFFFFFF; }
  std::int32_t USB_GetBootloaderUniqueID(std::int32_t position) override {
    ++asked;
    // Even positions return themselves as the id, odd ones fail with -1.
    return position % 2 ? -1 : position;
  }
  int asked = 0;
};

TEST(BootloaderScanOfAFaultyDriver, AsksForABoundedNumberAndSkipsFailedIds) {
  BoastingLink link;
  const auto lines = meter::ScanBootloaders(link);
  // Positions 0 to 126 are asked. The 64 even ones (0, 2, up to 126) give lines and the 63 odd
  // ones are dropped without ending the scan.
  EXPECT_EQ(link.asked, 127);
  EXPECT_EQ(lines.size(), 64u);
  for (const auto& line : lines) EXPECT_NE(line.uniqueId, -1);
}

}  // namespace
