// A device's EEPROM kept from one run of the service to the next.
#include <gtest/gtest.h>

#include <fstream>

#include "raw_client.h"
#include "sim/service.h"
#include "sim/state_file.h"

namespace sim {
namespace {

// Two runs of the service over one state directory check that an EEPROM image set in the first is
// there in the second, and that a state file of five bytes makes addDevice throw and keeps its
// length.
constexpr std::uint32_t kId = 0x1A2B;

TEST(StateFile, ServiceKeepsTheEepromBetweenRuns) {
  testing::TempDir dir;
  ServiceOptions options;
  options.directory = dir.path() / "dev";
  options.stateDirectory = dir.path();
  Bytes eeprom(Memory::kEepromSize);
  for (std::size_t i = 0; i < eeprom.size(); ++i) eeprom[i] = static_cast<std::uint8_t>(i * 7);
  {
    // The inner scope destroys the first service before the second is built, so the image can
    // reach the second only through the state directory.
    Service first(options);
    first.addDevice({kId, 5, {1, 0, 0}});
    first.start();
    first.setEeprom(kId, eeprom);
  }
  EXPECT_FALSE(std::filesystem::exists(stateFilePath(dir.path(), kId).string() + ".tmp"));
  Service second(options);
  second.addDevice({kId, 5, {1, 0, 0}});
  // The second service is never started: addDevice alone has to load the image.
  EXPECT_EQ(second.memory(kId).eeprom, eeprom);
}

TEST(StateFile, AFileOfTheWrongSizeIsRefusedAndLeftAlone) {
  testing::TempDir dir;
  const auto file = stateFilePath(dir.path(), kId);
  std::ofstream(file, std::ios::binary) << "short";
  ServiceOptions options;
  options.directory = dir.path() / "dev";
  options.stateDirectory = dir.path();
  {
    Service service(options);
    EXPECT_THROW(service.addDevice({kId, 5, {1, 0, 0}}), std::runtime_error);
  }
  EXPECT_EQ(std::filesystem::file_size(file), 5u);
}

}  // namespace
}  // namespace sim
