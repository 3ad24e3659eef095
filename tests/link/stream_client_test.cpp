// ARDVINTFC's and PICBOOT_M's code over the device service's TCP stream form
// (ARDV_SERVICE, ARDV_TOKEN_FILE), against the simulator: devices listed and
// framed exchanges as over the sockets; no service, no token or a wrong one,
// or an address off the machine, and the driver counts as absent.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "link/ardvintfc.h"
#include "link/handle_io.h"
#include "picboot/picboot.h"
#include "platform/testing/scoped_environment.h"
#include "platform/testing/scratch_folder.h"
#include "sim/service.h"

namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t kMeter = 0x1A2B;
// The top bit is set, so as a signed id this is negative (-2147478988); such an id must still be
// told apart from the -1 that means no device.
constexpr std::uint32_t kOther = 0x80001234;

std::int32_t AsId(std::uint32_t id) {
  return static_cast<std::int32_t>(id);
}

class StreamClient : public ::testing::Test {
 protected:
  void SetUp() override {
    sim::ServiceOptions options;
    options.directory = folder_.path() / "ardv";
    // The service's own limit is well below the 400 ms given to the client, so the service has
    // time to report a device's silence before the client stops waiting.
    options.timeLimit = 50ms;
    options.restartDelay = 20ms;
    options.tcp = sim::LoopbackEndpoint{};
    service_ = std::make_unique<sim::Service>(options);
    service_->addDevice(sim::DeviceSpec{kMeter, 13, {1, 6, 1}});
    service_->addDevice(sim::DeviceSpec{kOther, 5, {2, 1, 0}});
    service_->start();
    // The port and the token file are asked of the service after its start, and the variables have
    // to be in place before a test makes its first client call.
    env_.Set("ARDV_SERVICE", "tcp://127.0.0.1:" + std::to_string(service_->tcpPort()));
    env_.Set("ARDV_TOKEN_FILE", service_->tokenFile().string());
    // The sockets' folder is nowhere: only the stream form can reach the devices.
    env_.Set("ARDV_DEVICE_DIR", (folder_.path() / "none").string());
    env_.Set("ARDV_IO_TIMEOUT_MS", "400");
  }

  // The version reply, the request written on one handle and read on another.
  std::vector<std::uint8_t> AskVersion(std::uint32_t id) {
    const intptr_t write = USB_OpenDevice(AsId(id));
    const intptr_t read = USB_OpenDevice(AsId(id));
    EXPECT_NE(write, -1);
    EXPECT_NE(read, -1);
    // Two opens of one device must give two handles; the reply to a frame written on the first is
    // then read on the second, so it belongs to the device and not to the handle.
    EXPECT_NE(write, read);
    const std::uint8_t frame[9] = {0xF0};
    std::uint32_t n = 0;
    EXPECT_TRUE(ardv::WriteFile(write, frame, sizeof frame, &n));
    std::vector<std::uint8_t> reply(16);
    EXPECT_TRUE(ardv::ReadFile(read, reply.data(), 16, &n));
    // The buffer has room for 16 bytes; cutting it to the count received lets the tests compare
    // the exact length too.
    reply.resize(n);
    ardv::CloseHandle(write);
    ardv::CloseHandle(read);
    return reply;
  }

  platform::fakes::ScratchFolder folder_{"ardv-stream"};
  platform::fakes::ScopedEnvironment env_;
  std::unique_ptr<sim::Service> service_;
};

TEST_F(StreamClient, ListsTheDevicesAndExchangesFrames) {
  EXPECT_EQ(USB_GetDeviceCount(), 2);
  EXPECT_EQ(USB_GetDeviceUniqueID(0), AsId(kMeter));
  EXPECT_EQ(USB_GetDeviceUniqueID(1), AsId(kOther));
  // The valid indexes are 0 and 1; the first one past the end gives -1.
  EXPECT_EQ(USB_GetDeviceUniqueID(2), -1);
  EXPECT_EQ(AskVersion(kMeter), (std::vector<std::uint8_t>{0xF0, 1, 13, 1, 6}));
  // The reply is 0xF0, the first version number, the product type, then the third and the second
  // version number. Version {2, 1, 0} with type 5 therefore reads 2, 5, 0, 1; its three different
  // numbers make a swapped order visible.
  EXPECT_EQ(AskVersion(kOther), (std::vector<std::uint8_t>{0xF0, 2, 5, 0, 1}));
  EXPECT_EQ(USB_OpenDevice(0x1A2C), -1) << "no such device";
  const intptr_t control = USB_OpenControlFile();
  EXPECT_NE(control, -1);
  EXPECT_TRUE(ardv::CloseHandle(control));
  EXPECT_FALSE(ardv::CloseHandle(control)) << "closed once only";
}

TEST_F(StreamClient, WithoutTheServiceOrTheRightTokenTheDriverIsAbsent) {
  const std::string port = std::to_string(service_->tcpPort());
  const auto wrongToken = folder_.path() / "wrong";
  // This has the form of a token, so it must be refused for its value and not for its shape.
  std::ofstream(wrongToken) << "00112233445566778899aabbccddeeff\n";
  const auto notHex = folder_.path() / "not-hex";
  std::ifstream real(service_->tokenFile());
  std::string token;
  real >> token;
  // The file starts with the right token, so only the text after it can be the reason for refusing
  // it. The temporary stream is closed at the end of the statement, which puts the content on disk
  // before a client reads it.
  std::ofstream(notHex) << token << "\n-- and more\n";
  const struct {
    const char* what;
    std::optional<std::string> service;
    std::optional<std::string> tokenFile;
  } cases[] = {
      {"no service named", std::nullopt, service_->tokenFile().string()},
      {"no token file named", "tcp://127.0.0.1:" + port, std::nullopt},
      {"a token file that is not there", "tcp://127.0.0.1:" + port, (folder_.path() / "missing").string()},
      {"a wrong token", "tcp://127.0.0.1:" + port, wrongToken.string()},
      {"a token file with more than the token", "tcp://127.0.0.1:" + port, notHex.string()},
      {"an address off this machine", "tcp://10.11.12.13:" + port, service_->tokenFile().string()},
      {"a host name", "tcp://localhost:" + port, service_->tokenFile().string()},
      {"no port", "tcp://127.0.0.1", service_->tokenFile().string()},
      {"port 0", "tcp://127.0.0.1:0", service_->tokenFile().string()},
      {"another scheme", "udp://127.0.0.1:" + port, service_->tokenFile().string()},
      {"more after the port", "tcp://127.0.0.1:" + port + "/x", service_->tokenFile().string()},
  };
  for (const auto& c : cases) {
    platform::fakes::ScopedEnvironment env;
    env.Set("ARDV_SERVICE", c.service);
    env.Set("ARDV_TOKEN_FILE", c.tokenFile);
    // Absence looks different at each entry point: a count of 0, an id or handle of -1, and
    // PICBOOT_E_NO_DEVICE from OpenPIC.
    EXPECT_EQ(USB_GetDeviceCount(), 0) << c.what;
    EXPECT_EQ(USB_GetDeviceUniqueID(0), -1) << c.what;
    EXPECT_EQ(USB_OpenDevice(AsId(kMeter)), -1) << c.what;
    EXPECT_EQ(OpenPIC(AsId(kMeter), 0, PICBOOT_OPEN_FIRMWARE), PICBOOT_E_NO_DEVICE) << c.what;
  }
  EXPECT_TRUE(service_->trace().empty()) << "nothing reached a device";
}

TEST_F(StreamClient, ADeviceUnpluggedOrHangingReadsAsSilenceWithinTheTimeLimit) {
  const intptr_t handle = USB_OpenDevice(AsId(kMeter));
  ASSERT_NE(handle, -1);
  const std::uint8_t frame[9] = {0xF0};
  std::uint8_t reply[16];
  std::uint32_t n = 0;
  // The fault is set after the open, so the handle is a good one and the write is still accepted;
  // only the answer fails to come.
  service_->setFault(kMeter, {sim::FaultKind::Hang, 0});
  ASSERT_TRUE(ardv::WriteFile(handle, frame, sizeof frame, &n));
  const auto started = std::chrono::steady_clock::now();
  EXPECT_TRUE(ardv::ReadFile(handle, reply, sizeof reply, &n));
  EXPECT_EQ(n, 0u) << "a hanging device: silence";
  EXPECT_LT(std::chrono::steady_clock::now() - started, 2s) << "ended by ARDV_IO_TIMEOUT_MS";
  EXPECT_TRUE(ardv::CloseHandle(handle));
  // Without this the hang could explain the next silence, which has to come from unplugging alone.
  service_->clearFaults(kMeter);

  const intptr_t other = USB_OpenDevice(AsId(kMeter));
  ASSERT_NE(other, -1);
  service_->unplug(kMeter);
  // Reading from a device that has gone looks just like a time-out, success with zero bytes, so a
  // caller learns of the loss only from the failing write or from the device count.
  EXPECT_TRUE(ardv::ReadFile(other, reply, sizeof reply, &n));
  EXPECT_EQ(n, 0u) << "an unplugged device: silence";
  EXPECT_FALSE(ardv::WriteFile(other, frame, sizeof frame, &n)) << "and it takes nothing";
  EXPECT_TRUE(ardv::CloseHandle(other));
  // Only kOther is left.
  EXPECT_EQ(USB_GetDeviceCount(), 1);
}

TEST_F(StreamClient, TheBootloaderIsReachedAsTheProgrammerReachesIt) {
  const std::int32_t firmware = OpenPIC(AsId(kMeter), 0, PICBOOT_OPEN_FIRMWARE);
  ASSERT_GT(firmware, 0);
  const std::uint8_t bootload[9] = {23, PICBOOT_GUARD_1, PICBOOT_GUARD_2};
  EXPECT_EQ(SendRawData(firmware, bootload, sizeof bootload), 9);
  EXPECT_EQ(ClosePIC(firmware), 1);
  // The device changes over in the service's own time, about the 20 ms restart delay from SetUp.
  // The loop allows up to 200 * 5 ms = 1 s and does not fail by itself; if the bootloader never
  // appears, the count below does.
  for (int i = 0; i < 200 && service_->state(kMeter) != sim::DeviceState::Bootloader; ++i)
    std::this_thread::sleep_for(5ms);
  EXPECT_EQ(USB_GetBootloaderCount(), 1);
  EXPECT_EQ(USB_GetBootloaderUniqueID(0), AsId(kMeter));

  const std::int32_t boot = OpenPIC(AsId(kMeter), 0, PICBOOT_OPEN_BOOTLOADER);
  ASSERT_GT(boot, 0);
  BootRecord id{PICBOOT_READ_FLASH, 2, 0, 0x3FFFFE, 1, 1, 0};
  std::uint8_t data[2] = {};
  ASSERT_EQ(ReadPIC(boot, &id, data), 2);
  // The low byte comes first: data[0] is 0x00 and data[1] is 0x12, so 0x12 * 256 + 0 = 0x1200.
  EXPECT_EQ(data[1] * 256 + data[0], 0x1200);
  // Five bytes are filled in, and the call is given both that count and the full 255 bytes of the
  // buffer.
  std::uint8_t packet[255] = {PICBOOT_ERASE_FLASH, 1, 0x00, 0x04, 0x00};
  EXPECT_EQ(SendGetPacket(boot, packet, 5, 255, 1), 1);
  EXPECT_EQ(ClosePIC(boot), 1);
}

}  // namespace
