// What the bootloader programs stays programmed from one run of the service
// to the next, beside the EEPROM's state file.
#include "sim/boot_state.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "raw_client.h"
#include "sim/service.h"

namespace sim {
namespace {

using namespace std::chrono_literals;
// Runs one service, programs its chip over the sockets, destroys it and checks that a second
// service on the same state directory finds the same flash and configuration. The other test puts
// damaged state files there and expects loading to throw without touching memory or file.
constexpr std::uint32_t kId = 0x1A2B;

class BootState : public ::testing::Test {
 protected:
  ServiceOptions options() const {
    ServiceOptions o;
    o.directory = dir.path() / "dev";
    o.stateDirectory = dir.path();
    o.restartDelay = 5ms;
    o.timeLimit = 20ms;
    return o;
  }
  static bool waitFor(Service& service, DeviceState wanted) {
    // Polls up to 2000 times with 1 ms sleeps, since the service changes state on its own; the
    // state is read again for the result.
    for (int i = 0; i < 2000 && service.state(kId) != wanted; ++i) std::this_thread::sleep_for(1ms);
    return service.state(kId) == wanted;
  }
  testing::TempDir dir;
};

TEST_F(BootState, FlashAndConfigurationProgrammedInOneRunAreThereInTheNext) {
  {
    // The inner scope ends the first service before the second one reads the files.
    Service first(options());
    first.addDevice({kId, 5, {1, 0, 0}});
    first.start();
    testing::RawClient(first.socketPath(kId, DeviceState::Firmware))
        .write(Bytes{23, 0xA5, 0x5A, 0, 0, 0, 0, 0, 0});
    ASSERT_TRUE(waitFor(first, DeviceState::Bootloader));
    testing::RawClient boot(first.socketPath(kId, DeviceState::Bootloader));
    // The block is erased before it is written, because writing only clears bits. Each one-byte
    // answer is read before the next packet goes out.
    for (const Bytes& packet :
         {Bytes{0x03, 1, 0x00, 0x04, 0x00}, Bytes{0x02, 2, 0x00, 0x04, 0x00, 0x12, 0x34},
          Bytes{0x07, 1, 0x02, 0x00, 0x30, 0x19}}) {
      boot.write(packet);
      EXPECT_EQ(boot.read(64), Bytes{packet[0]});
    }
  }
  for (const char* extension : {".flash", ".config"}) {
    EXPECT_FALSE(std::filesystem::exists(dir.path() / (std::string("ARDV_00001A2B") + extension + ".tmp")));
  }
  Service second(options());
  second.addDevice({kId, 5, {1, 0, 0}});
  // The second service is never started: adding the device already loads its state.
  const Memory memory = second.memory(kId);
  EXPECT_EQ(memory.flash[0x400], 0x12);
  EXPECT_EQ(memory.flash[0x401], 0x34);
  EXPECT_EQ(memory.flash[0x201], 0xEF) << "the rest as it was";
  EXPECT_EQ(memory.config[2], 0x19);
}

TEST_F(BootState, AFileOfTheWrongSizeIsRefusedAndLeftAlone) {
  for (const auto& file : {flashFilePath(dir.path(), kId), configFilePath(dir.path(), kId)}) {
    // The temporary stream closes at the end of the statement, so the five bytes are on disk
    // before loading.
    std::ofstream(file, std::ios::binary) << "short";
    Memory memory = Memory::withApplication();
    const Memory before = memory;
    EXPECT_THROW(loadChipState(dir.path(), kId, memory), std::runtime_error) << file;
    EXPECT_EQ(memory.flash, before.flash);
    EXPECT_EQ(memory.config, before.config);
    {
      Service service(options());
      EXPECT_THROW(service.addDevice({kId, 5, {1, 0, 0}}), std::runtime_error);
    }
    EXPECT_EQ(std::filesystem::file_size(file), 5u);
    // Removed so that the next round tests the other file alone.
    std::filesystem::remove(file);
  }
}

}  // namespace
}  // namespace sim
