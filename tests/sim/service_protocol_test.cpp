// The device service at the socket level: the control device, the write and
// read packets, the one pending reply, the time limit, and devices that go
// away.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <regex>
#include <thread>

#include "raw_client.h"
#include "sim/service.h"

namespace sim {
namespace {

using testing::RawClient;
using namespace std::chrono_literals;

// Checks the service's wire protocol and its handling of sockets, directory and device restarts. A
// frame written to a device's socket reaches its model, whose reply is kept as the device's one
// pending reply until a read takes it, a newer one replaces it or the read times out. The
// ServiceProtocol fixture runs two devices plus the control socket for the packet tests. Tests
// that need their own latency, directory or bootloader build a Service themselves, setting the
// options and adding devices before start().
constexpr std::uint32_t kMeter = 0x1A2B;
// Negative if taken as a signed 32-bit number. The tests expect it unchanged from the control
// device and as 80000001 in the socket's name.
constexpr std::uint32_t kOther = 0x80000001;  // top bit set
const Bytes kVersionRequest{0xF0, 0, 0, 0, 0, 0, 0, 0, 0};
// Answered with the two bytes FB 00, which cannot be mistaken for the version reply.
const Bytes kVariableRequest{0xFB, 36, 0, 0, 0, 0, 0, 0, 0};
const Bytes kVersionReply{0xF0, 1, 13, 1, 6};  // Dorvane (13) 1.61

DeviceSpec spec(std::uint32_t id, std::uint8_t type = 13) {
  return DeviceSpec{id, type, {1, 6, 1}};
}

class ServiceProtocol : public ::testing::Test {
 protected:
  void startWith(ServiceOptions options) {
    // Overrides whatever the caller set. The subdirectory does not exist yet, so the service has
    // to create it.
    options.directory = dir.path() / "ardv";
    // The trace test reads the recorded lines back through trace().
    options.keepTrace = true;
    service = std::make_unique<Service>(options);
    service->addDevice(spec(kMeter));
    service->addDevice(spec(kOther, 5));
    service->start();
  }
  void SetUp() override {
    ServiceOptions options;
    options.timeLimit = 20ms;
    options.restartDelay = 5ms;
    startWith(options);
  }
  RawClient control() { return RawClient(service->directory() / "ARDVUSBCTRL"); }
  // Does not check that the connection succeeded; after an unplug it returns a client whose
  // connected() is false.
  RawClient device(std::uint32_t id) { return RawClient(service->socketPath(id, DeviceState::Firmware)); }

  testing::TempDir dir;
  std::unique_ptr<Service> service;
};

TEST_F(ServiceProtocol, ControlDeviceCountsAndNamesDevicesInOrder) {
  RawClient ctl = control();
  ASSERT_TRUE(ctl.connected());
  // The pair is status and output: status 0 is success, and the output is the device count.
  EXPECT_EQ(ctl.control(0x220000, 0), std::pair(0u, 2u));
  EXPECT_EQ(ctl.control(0x220004, 0), std::pair(0u, kMeter));
  EXPECT_EQ(ctl.control(0x220004, 1), std::pair(0u, kOther));
  // Two devices have the indexes 0 and 1, so 2 is the first one past the end.
  EXPECT_NE(ctl.control(0x220004, 2)->first, 0u);
  EXPECT_NE(ctl.control(0x123456, 0)->first, 0u);
  // Sent through exchange() because control() builds a full eight-byte request of code and input.
  EXPECT_NE(ctl.exchange(Bytes{1, 2, 3}), std::nullopt) << "a malformed request is answered, not fatal";
  EXPECT_TRUE(std::filesystem::exists(service->directory() / "ARDV_DEV_00001A2B"));
  EXPECT_TRUE(std::filesystem::exists(service->directory() / "ARDV_DEV_80000001"));
}

TEST_F(ServiceProtocol, ReplyToAWriteOnOneConnectionIsReadOnAnother) {
  RawClient writer = device(kMeter), reader = device(kMeter);
  EXPECT_EQ(writer.write(kVersionRequest), 9u);
  // The pending reply belongs to the device, not to the connection that caused it.
  EXPECT_EQ(reader.read(5), kVersionReply);
}

TEST_F(ServiceProtocol, OnlyTheLatestReplyIsPendingAndAReadTakesIt) {
  RawClient client = device(kMeter);
  client.write(kVersionRequest);
  client.write(kVariableRequest);
  // The limit of 64 exceeds both replies, so if they were queued or joined, the extra bytes would
  // show here.
  EXPECT_EQ(client.read(64), (Bytes{0xFB, 0})) << "the second reply replaced the first";
  EXPECT_EQ(client.read(64), Bytes{}) << "taken: the next read times out";
}

TEST_F(ServiceProtocol, AShortReadCutsTheReplyAndDropsTheRest) {
  RawClient client = device(kMeter);
  client.write(kVersionRequest);
  EXPECT_EQ(client.read(3), (Bytes{0xF0, 1, 13}));
  // The two bytes left over, 01 06, must not turn up here; the read times out instead.
  EXPECT_EQ(client.read(5), Bytes{});
}

TEST_F(ServiceProtocol, ReadWithoutReplyTimesOutWithZeroBytes) {
  RawClient client = device(kMeter);
  EXPECT_EQ(client.read(5), Bytes{});
  client.write(Bytes(12, 0));  // the reset has no reply
  EXPECT_EQ(client.read(5), Bytes{});
}

TEST_F(ServiceProtocol, SilentDeviceTakesFramesAndNeverAnswers) {
  service->setSilent(kMeter, true);
  RawClient client = device(kMeter);
  EXPECT_EQ(client.write(kVersionRequest), 9u);
  EXPECT_EQ(client.read(5), Bytes{});
}

TEST_F(ServiceProtocol, RefusedWritesAnswerZeroBytesTakenAndReachNoDevice) {
  service->refuseWrites(kMeter, 2);
  RawClient client = device(kMeter);
  EXPECT_EQ(client.write(kVersionRequest), 0u);
  // This read uses up no refusal: the next write is still refused, and the third is taken.
  EXPECT_EQ(client.read(5), Bytes{});
  EXPECT_EQ(client.write(kVersionRequest), 0u);
  EXPECT_EQ(client.write(kVersionRequest), 9u);
  EXPECT_EQ(client.read(5), kVersionReply);
}

TEST_F(ServiceProtocol, UnpluggingEndsConnectionsAndPluggingBringsTheDeviceBack) {
  RawClient client = device(kMeter);
  service->unplug(kMeter);
  // An ended connection gives nullopt, while a time-out would give empty bytes.
  EXPECT_EQ(client.read(5), std::nullopt) << "the connection ended";
  EXPECT_FALSE(std::filesystem::exists(service->socketPath(kMeter, DeviceState::Firmware)));
  EXPECT_FALSE(device(kMeter).connected());
  RawClient ctl = control();
  EXPECT_EQ(ctl.control(0x220000, 0), std::pair(0u, 1u));
  // Indexes close up after an unplug: the second device moves from 1 to 0, and moves back when the
  // first is plugged in again. Clients must not keep an index across such a change.
  EXPECT_EQ(ctl.control(0x220004, 0), std::pair(0u, kOther));

  service->plug(kMeter);
  EXPECT_EQ(ctl.control(0x220004, 0), std::pair(0u, kMeter));
  RawClient again = device(kMeter);
  again.write(kVersionRequest);
  EXPECT_EQ(again.read(5), kVersionReply);
}

TEST_F(ServiceProtocol, TraceHasOneLinePerTransferInTheProtocolFormat) {
  RawClient client = device(kMeter);
  client.write(kVersionRequest);
  client.read(5);
  // The reply is already taken, so this read times out. It still gets a trace line, one with no
  // bytes after the R.
  client.read(5);
  control().control(0x220000, 0);
  const auto lines = service->trace();
  // Stops the test on a mismatch, as the lines are indexed below.
  ASSERT_EQ(lines.size(), 5u);
  const auto matches = [](const std::string& line, const char* pattern) {
    // regex_match has to cover the whole line, so extra bytes or a trailing space would fail. The
    // leading number varies and is matched only as digits.
    return std::regex_match(line, std::regex(std::string("[0-9]+ ") + pattern));
  };
  EXPECT_TRUE(matches(lines[0], "00001A2B dev W F0 00 00 00 00 00 00 00 00")) << lines[0];
  EXPECT_TRUE(matches(lines[1], "00001A2B dev R F0 01 0D 01 06")) << lines[1];
  EXPECT_TRUE(matches(lines[2], "00001A2B dev R")) << lines[2];
  // Numbers go out lowest byte first: code 0x220000 is 00 00 22 00, followed by input 0. In the
  // answer, status 0 is followed by the count 2 as 02 00 00 00.
  EXPECT_TRUE(matches(lines[3], "-------- ctl W 00 00 22 00 00 00 00 00")) << lines[3];
  EXPECT_TRUE(matches(lines[4], "-------- ctl R 00 00 00 00 02 00 00 00")) << lines[4];
}

TEST_F(ServiceProtocol, StopRemovesEverySocketAndEndsConnections) {
  RawClient client = device(kMeter);
  service->stop();
  EXPECT_EQ(client.read(5), std::nullopt);
  // The sockets are gone but the directory itself stays; is_empty would throw if it were missing.
  EXPECT_TRUE(std::filesystem::is_empty(service->directory()));
}

TEST(ServiceLatency, ReplyComesAfterTheLatencyWithinTheTimeLimit) {
  testing::TempDir dir;
  // With 10 ms latency and a 5000 ms limit the reply arrives; with 5000 ms and 5 ms the limit wins
  // and the read is empty. Both tuples need the same element types for the braced list to compile.
  for (const auto& [latency, limit, expected] :
       {std::tuple{10ms, 5000ms, kVersionReply}, std::tuple{5000ms, 5ms, Bytes{}}}) {
    ServiceOptions options;
    options.directory = dir.path();
    options.latency = latency;
    options.timeLimit = limit;
    Service service(options);
    // Each round's service is destroyed at the end of the loop body, which frees the directory for
    // the next one.
    service.addDevice(spec(kMeter));
    service.start();
    RawClient client(service.socketPath(kMeter, DeviceState::Firmware));
    client.write(kVersionRequest);
    EXPECT_EQ(client.read(5), expected) << "latency " << latency.count() << " ms";
  }
}

TEST(ServiceDirectory, IsCreatedPrivateAndRefusedWhenOthersMayWriteIt) {
  testing::TempDir dir;
  ServiceOptions options;
  options.directory = dir.path() / "ardv";
  {
    Service service(options);
    service.start();
    struct stat info {};
    ASSERT_EQ(::stat(options.directory.c_str(), &info), 0);
    // The mask drops the file type and keeps the permission bits: full access for the owner, none
    // for group or others.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
  }
  ::chmod(options.directory.c_str(), 0777);
  // Constructing is allowed; the refusal comes from start(). Mode 0777 opens the directory to
  // everyone, while 0720 adds write access for the group alone, which is enough to be refused.
  Service refused(options);
  EXPECT_THROW(refused.start(), std::runtime_error);
  ::chmod(options.directory.c_str(), 0720);
  EXPECT_THROW(refused.start(), std::runtime_error);
}

TEST(ServiceDirectory, StaleSocketIsReplacedButALiveServiceIsNot) {
  testing::TempDir dir;
  ServiceOptions options;
  options.directory = dir.path();
  {
    // Closing a Unix socket leaves its file behind, and binding to an existing path fails, so the
    // service has to remove the dead file first.
    Fd stale = listenAt(dir.path() / "ARDVUSBCTRL");
    ::shutdown(stale.get(), SHUT_RDWR);
  }  // closed without removing its file, as after a crash
  Service first(options);
  EXPECT_NO_THROW(first.start());
  Service second(options);
  EXPECT_THROW(second.start(), std::runtime_error);
  // The failed start must not have removed or taken over the running service's socket file.
  EXPECT_TRUE(RawClient(dir.path() / "ARDVUSBCTRL").connected()) << "the first service keeps its socket";
}

// A stand-in bootloader that goes back to the firmware on any frame.
class LeavingBootloader : public Model {
 public:
  // Looks at neither the frame nor the connection, so one byte is enough to trigger the return.
  Outcome onFrame(const Bytes&, ConnectionId) override { return {Bytes{0x00}, Transition::StartFirmware}; }
};

TEST(ServiceBootloader, BootloadCommandRestartsIntoTheBootloaderAndBack) {
  testing::TempDir dir;
  ServiceOptions options;
  options.directory = dir.path();
  options.restartDelay = 5ms;
  options.models.bootloader = [](DeviceContext&) { return std::make_unique<LeavingBootloader>(); };
  Service service(options);
  DeviceSpec meter = spec(kMeter);
  // A frame starting with this byte makes the firmware restart into the bootloader.
  meter.bootCommand = 0x30;
  service.addDevice(meter);
  service.start();
  // Restarts happen in the background, so this polls about every millisecond, up to 2000 times.
  // The state is read once more at the end, so a change during the last sleep still counts.
  const auto waitFor = [&](DeviceState wanted) {
    for (int i = 0; i < 2000 && service.state(kMeter) != wanted; ++i) std::this_thread::sleep_for(1ms);
    return service.state(kMeter) == wanted;
  };

  RawClient firmware(service.socketPath(kMeter, DeviceState::Firmware));
  EXPECT_EQ(firmware.write(Bytes{0x30, 0xA5, 0x5A, 0, 0, 0}), 6u);
  EXPECT_EQ(firmware.read(5), std::nullopt) << "the firmware's connections end at the restart";
  // The only device has left its firmware, so the control device lists none.
  EXPECT_EQ(RawClient(dir.path() / "ARDVUSBCTRL").control(0x220000, 0), std::pair(0u, 0u));
  ASSERT_TRUE(waitFor(DeviceState::Bootloader));
  EXPECT_FALSE(std::filesystem::exists(service.socketPath(kMeter, DeviceState::Firmware)));

  // Firmware and bootloader have separate sockets, and a connection does not survive the switch,
  // so each stage opens its own client.
  RawClient boot(service.socketPath(kMeter, DeviceState::Bootloader));
  EXPECT_EQ(boot.write(Bytes{0xFF}), 1u);
  ASSERT_TRUE(waitFor(DeviceState::Firmware));
  EXPECT_FALSE(std::filesystem::exists(service.socketPath(kMeter, DeviceState::Bootloader)));
  RawClient back(service.socketPath(kMeter, DeviceState::Firmware));
  back.write(kVersionRequest);
  EXPECT_EQ(back.read(5), kVersionReply);
}

}  // namespace
}  // namespace sim
