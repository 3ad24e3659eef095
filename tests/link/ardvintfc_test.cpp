// ARDVINTFC through the real library, against simulated devices.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "link/handle_io.h"
#include "link/service_client.h"
#include "link/service_protocol.h"
#include "tests/link/simulated_devices.h"

namespace {

using ardv::testing::ScratchDeviceDir;
using ardv::testing::SimulatedDevices;

constexpr std::uint32_t kPlain = 0x1A2B;
// Does not fit a positive 32-bit signed number, so it reaches the library as a negative id.
constexpr std::uint32_t kTopBit = 0x80001234;
constexpr std::uint32_t kThird = 7;

// Keeps the 32 bits and changes just how they are read: 0x80001234 becomes -2147478988.
std::int32_t AsId(std::uint32_t id) {
  return static_cast<std::int32_t>(id);
}

// The count includes the "." and ".." entries and the descriptor opendir itself holds. That
// surplus is the same each time, so two counts can be compared.
int OpenDescriptors() {
  int n = 0;
  DIR* dir = opendir("/proc/self/fd");
  while (readdir(dir)) ++n;
  closedir(dir);
  return n;
}

// The version reply of the device behind `handle`, written and read on it.
std::vector<std::uint8_t> AskVersion(ardv::Handle write, ardv::Handle read) {
  const std::uint8_t frame[9] = {0xF0};
  std::uint32_t n = 0;
  EXPECT_TRUE(ardv::WriteFile(write, frame, 9, &n));
  std::vector<std::uint8_t> reply(5);
  ardv::ReadFile(read, reply.data(), 5, &n);
  // Cut to the bytes that really arrived, so a failed or short read shows in the size and is not
  // hidden by the zeros the buffer began with.
  reply.resize(n);
  return reply;
}

class Ardvintfc : public ::testing::Test {
 protected:
  // The order of these calls is the order in which the devices are expected to be numbered, and
  // the second argument is the type that a version reply carries.
  void SetUp() override {
    sim_.add(kPlain, 13);
    sim_.add(kTopBit, 5);
    sim_.add(kThird, 8);
  }
  SimulatedDevices sim_;
  // Refers into sim_ and therefore has to be declared after it.
  meter::LinkLibrary& link_ = sim_.link;
};

TEST(ArdvintfcWithoutDriver, CountsNothingAndOpensNothing) {
  ScratchDeviceDir empty;
  meter::LoadedLinkLibrary link(DORVANE_OUT_DIR);
  EXPECT_EQ(link.USB_GetDeviceCount(), 0);
  for (std::int32_t position : {0, 1, -1}) EXPECT_EQ(link.USB_GetDeviceUniqueID(position), -1);
  for (std::uint32_t id : {kPlain, kTopBit, 0u})
    EXPECT_EQ(link.USB_OpenDevice(AsId(id)), ardv::kInvalidHandle);
  EXPECT_EQ(link.USB_OpenControlFile(), ardv::kInvalidHandle);
}

TEST_F(Ardvintfc, CountsAndNamesTheDevicesInTheServicesOrder) {
  EXPECT_EQ(link_.USB_GetDeviceCount(), 3);
  EXPECT_EQ(link_.USB_GetDeviceUniqueID(0), AsId(kPlain));
  EXPECT_EQ(link_.USB_GetDeviceUniqueID(1), AsId(kTopBit));
  // The smallest id comes last: positions follow the order of adding and are not sorted by id.
  EXPECT_EQ(link_.USB_GetDeviceUniqueID(2), AsId(kThird));
  EXPECT_EQ(link_.USB_GetDeviceUniqueID(3), -1);  // past the last
  EXPECT_EQ(link_.USB_GetDeviceUniqueID(-1), -1);
}

TEST_F(Ardvintfc, OpensEachDeviceByItsEightDigitName) {
  struct Case {
    std::uint32_t id;
    const char* socket;
    std::uint8_t type;
  };
  // The id is padded to eight upper-case hex digits, so 0x1A2B becomes 00001A2B, and an id with
  // the top bit set is not widened by its sign. The two types differ, so the reply shows which
  // device was reached.
  for (auto c : {Case{kPlain, "ARDV_DEV_00001A2B", 13}, Case{kTopBit, "ARDV_DEV_80001234", 5}}) {
    ASSERT_TRUE(std::filesystem::exists(sim_.directory() / c.socket));
    ardv::Handle h = link_.USB_OpenDevice(AsId(c.id));
    // Descriptors 0 to 2 are the standard streams; a handle in that range would send the frames
    // there.
    ASSERT_GE(h, 3) << c.socket;
    auto reply = AskVersion(h, h);
    ASSERT_EQ(reply.size(), 5u);
    EXPECT_EQ(reply[2], c.type) << c.socket;
    EXPECT_TRUE(ardv::CloseHandle(h));
  }
  sim_.service().unplug(kPlain);
  EXPECT_EQ(link_.USB_OpenDevice(AsId(kPlain)), ardv::kInvalidHandle);
  // One above kPlain and never added, so a near id must not open a neighbour.
  EXPECT_EQ(link_.USB_OpenDevice(0x1A2C), ardv::kInvalidHandle);
}

TEST_F(Ardvintfc, TwoHandlesOnOneDeviceAnswerAcrossEachOther) {
  ardv::Handle write = link_.USB_OpenDevice(AsId(kPlain));
  ardv::Handle read = link_.USB_OpenDevice(AsId(kPlain));
  ASSERT_GE(write, 3);
  ASSERT_GE(read, 3);
  EXPECT_NE(write, read);
  // The question goes out on one handle and the answer is fetched on the other, so a reply belongs
  // to the device and not to the connection that asked.
  auto reply = AskVersion(write, read);
  ASSERT_EQ(reply.size(), 5u);
  EXPECT_EQ((std::vector<std::uint8_t>{reply[1], reply[2], reply[3], reply[4]}),
            (std::vector<std::uint8_t>{1, 13, 1, 6}));
  ardv::CloseHandle(read);
  ardv::CloseHandle(write);
}

TEST_F(Ardvintfc, KeepsNothingOpenBetweenCalls) {
  link_.USB_GetDeviceCount();  // binds the library
  const int before = OpenDescriptors();
  for (int i = 0; i < 5; ++i) {
    link_.USB_GetDeviceCount();
    // Positions 0 to 2 exist, while 3 and 4 lie past the last device, so refused calls are covered
    // too.
    link_.USB_GetDeviceUniqueID(i);
    ardv::CloseHandle(link_.USB_OpenDevice(AsId(kThird)));
    link_.USB_OpenDevice(0x1234);  // no such device
  }
  // The simulator in this process closes its side of each connection on its
  // own thread, a moment after the library has closed ours (longer on a busy
  // machine), and may still be closing one from before the count was taken.
  int after = OpenDescriptors();
  // Waits at most 300 times 10 ms, about 3 seconds, and stops as soon as the count is back.
  for (int tries = 0; after > before && tries < 300; ++tries) {
    usleep(10000);
    after = OpenDescriptors();
  }
  // Not an equality: a connection from before the first count may have closed since, leaving
  // fewer.
  EXPECT_LE(after, before);
}

TEST_F(Ardvintfc, TheControlFileBelongsToTheCaller) {
  ardv::Handle control = link_.USB_OpenControlFile();
  ASSERT_GE(control, 3);
  std::uint8_t in[4] = {}, out[4] = {};
  EXPECT_TRUE(ardv::DeviceIoControl(control, 0x220000, in, out));
  EXPECT_EQ(out[0], 3);
  // Closing succeeds here, so the library had not already closed the handle itself.
  EXPECT_TRUE(ardv::CloseHandle(control));
}

TEST_F(Ardvintfc, ADirectoryOthersMayWriteToIsNoDriver) {
  const char* dir = sim_.directory().c_str();
  // Write permission for the group is enough: every call then answers as if no driver were there.
  chmod(dir, 0770);
  EXPECT_EQ(link_.USB_GetDeviceCount(), 0);
  EXPECT_EQ(link_.USB_GetDeviceUniqueID(0), -1);
  EXPECT_EQ(link_.USB_OpenDevice(AsId(kPlain)), ardv::kInvalidHandle);
  // The same loaded library finds the devices again, so the directory is judged anew at each call
  // and a refusal is not remembered.
  chmod(dir, 0700);
  EXPECT_EQ(link_.USB_GetDeviceCount(), 3);
}

TEST_F(Ardvintfc, ADirectoryOfAnotherUserIsNoDriver) {
  if (getuid() != 0) GTEST_SKIP() << "only root can give a directory away";
  // Root can still reach the directory after this, so it is the owner, not a lack of access, that
  // makes the library refuse it.
  ASSERT_EQ(chown(sim_.directory().c_str(), 65534, 65534), 0);
  EXPECT_EQ(link_.USB_GetDeviceCount(), 0);
  EXPECT_EQ(link_.USB_OpenDevice(AsId(kPlain)), ardv::kInvalidHandle);
  ASSERT_EQ(chown(sim_.directory().c_str(), 0, 0), 0);
  EXPECT_EQ(link_.USB_GetDeviceCount(), 3);
}

TEST_F(Ardvintfc, AFrameAtTheSizeLimitGoesThroughAndOnePastItIsRefusedUnsent) {
  ardv::Handle h = link_.USB_OpenDevice(AsId(kPlain));
  ASSERT_GE(h, 3);
  // One byte longer than the limit, so both writes can take their data from the same buffer.
  std::vector<std::uint8_t> frame(ardv::wire::kMaxTransfer + 1, 0x11);
  std::uint32_t n = 0;
  EXPECT_TRUE(ardv::WriteFile(h, frame.data(), ardv::wire::kMaxTransfer, &n));
  EXPECT_EQ(n, ardv::wire::kMaxTransfer);
  // A value that neither outcome would leave, so the 0 below shows that the count is set on
  // refusal as well.
  n = 9;
  EXPECT_FALSE(ardv::WriteFile(h, frame.data(), ardv::wire::kMaxTransfer + 1, &n));
  EXPECT_EQ(n, 0u);
  // Fetched before AskVersion sends its own frame, which would add to the list.
  const auto written = sim_.transfers(kPlain, 'W');
  ASSERT_EQ(written.size(), 1u) << "the frame past the limit was sent";
  // The size is that of text with two characters a byte and one between bytes: 4 bytes would make
  // 11.
  EXPECT_EQ(written[0].size(), ardv::wire::kMaxTransfer * 3 - 1) << "the frame at the limit arrived whole";
  EXPECT_EQ(AskVersion(h, h).size(), 5u) << "the connection still serves";
  ardv::CloseHandle(h);
}

TEST_F(Ardvintfc, AnUnpluggedDeviceReadsAsZeroBytes) {
  ardv::Handle h = link_.USB_OpenDevice(AsId(kPlain));
  ASSERT_GE(h, 3);
  sim_.service().unplug(kPlain);
  std::uint8_t buffer[5];
  // Starts at 9 so that the 0 must come from ReadFile.
  std::uint32_t n = 9;
  ardv::ReadFile(h, buffer, 5, &n);
  EXPECT_EQ(n, 0u);
  // The device leaves the count although a handle on it is still open.
  EXPECT_EQ(link_.USB_GetDeviceCount(), 2);
  ardv::CloseHandle(h);
}

}  // namespace
