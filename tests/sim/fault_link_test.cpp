// Faults on demand as the real link library meets them: a hanging device is
// ended by the client's own time limit, an unplugged one fails the write,
// a silent one reads zero bytes.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>

#include "link/handle_io.h"
#include "tests/link/simulated_devices.h"

namespace {

using namespace std::chrono_literals;
using ardv::testing::SimulatedDevices;

constexpr std::uint32_t kMeter = 0x1A2B;

class FaultThroughLink : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("ARDV_IO_TIMEOUT_MS", "400", 1);
    sim_.add(kMeter);
    handle_ = sim_.link.USB_OpenDevice(static_cast<std::int32_t>(kMeter));
    ASSERT_NE(handle_, ardv::kInvalidHandle);
  }
  void TearDown() override {
    ardv::CloseHandle(handle_);
    unsetenv("ARDV_IO_TIMEOUT_MS");
  }
  bool askVersion() {
    const std::uint8_t frame[9] = {0xF0};
    std::uint32_t n = 0;
    return ardv::WriteFile(handle_, frame, sizeof frame, &n);
  }
  // The bytes of a read of 5, or -1 when the read failed.
  int readVersion() {
    std::uint8_t reply[5];
    std::uint32_t n = 0;
    return ardv::ReadFile(handle_, reply, sizeof reply, &n) ? static_cast<int>(n) : -1;
  }

  SimulatedDevices sim_{50ms};
  ardv::Handle handle_ = ardv::kInvalidHandle;
};

TEST_F(FaultThroughLink, HangingDeviceIsEndedByTheClientsTimeLimit) {
  sim_.service().setFault(kMeter, {sim::FaultKind::Hang, 1});
  ASSERT_TRUE(askVersion());
  EXPECT_EQ(readVersion(), 5);
  ASSERT_TRUE(askVersion());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(readVersion(), 0) << "a read the device never answers completes empty";
  EXPECT_GE(std::chrono::steady_clock::now() - start, 400ms) << "ended by the client, not by the service";
}

TEST_F(FaultThroughLink, UnpluggedDeviceFailsTheWrite) {
  sim_.service().setFault(kMeter, {sim::FaultKind::UnplugAfter, 1});
  ASSERT_TRUE(askVersion());
  EXPECT_EQ(readVersion(), 5);
  EXPECT_FALSE(askVersion());
  EXPECT_EQ(sim_.link.USB_OpenDevice(static_cast<std::int32_t>(kMeter)), ardv::kInvalidHandle);
}

TEST_F(FaultThroughLink, SilentDeviceReadsZeroBytesWithinTheServicesTimeLimit) {
  sim_.service().setFault(kMeter, {sim::FaultKind::SilentAfter, 0});
  ASSERT_TRUE(askVersion());
  EXPECT_EQ(readVersion(), 0);
  EXPECT_EQ(sim_.transfers(kMeter, 'R'), std::vector<std::string>{""}) << "the service answered the time-out";
}

}  // namespace
