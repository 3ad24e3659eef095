// Real PIC18 programs assembled with gpasm: the region rows that the loader
// writes hold the same bytes that srec_cat reads from the same HEX files.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/testing/scripted_prompter.h"
#include "programmer/core/hex_file.h"
#include "programmer/core/row_file.h"
#include "test_support.h"

namespace programmer {
namespace {

using namespace programmer::testing;

const RegionFiles kRegions{"PROGMEM.TXT", "EEDATA.TXT", "USERID.TXT", "CONFIG.TXT"};

int Shell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

// A region as srec_cat reads it: [first, first + size) moved down to 0, gaps
// filled with 0xFF.
std::string SrecImage(const std::filesystem::path& hex, std::uint32_t first, std::uint32_t size,
                      const std::filesystem::path& out) {
  const std::string command = "srec_cat '" + hex.string() + "' -intel -crop " + std::to_string(first) + " " +
                              std::to_string(first + size) + " -offset -" + std::to_string(first) +
                              " -fill 0xFF 0 " + std::to_string(size) + " -o '" + out.string() + "' -binary";
  EXPECT_EQ(Shell(command), 0) << command;
  return ReadAll(out);
}

// A region as the loader's rows hold it, each row written over the erased
// region (writes only clear bits).
std::string RowImage(const std::filesystem::path& rowFile, std::uint32_t first, std::uint32_t size) {
  std::string image(size, '\xFF');
  const auto rows = ReadRowFile(rowFile);
  EXPECT_TRUE(rows) << rowFile;
  for (const Row& row : rows.value_or(std::vector<Row>{}))
    for (std::uint32_t i = 0; i < 16; ++i) {
      const std::uint32_t at = row.address + i - first;
      EXPECT_LT(at, size) << "row " << std::hex << row.address << " outside its region";
      if (at < size) image[at] = static_cast<char>(static_cast<std::uint8_t>(image[at]) & row.bytes[i]);
    }
  return image;
}

TEST(GpasmProgramsTest, RegionRowsAgreeWithSrecCat) {
  ASSERT_EQ(Shell("gpasm --version"), 0) << "gpasm (gputils) is needed: tools/install-deps.sh";
  ASSERT_EQ(Shell("srec_cat -version"), 0) << "srec_cat (srecord) is needed: tools/install-deps.sh";
  struct Region {
    const char* file;
    std::uint32_t first, size;
  };
  const Region regions[] = {
      {"PROGMEM.TXT", 0x000000, 0x8000},
      {"EEDATA.TXT", 0xF00000, 0x100},
      {"USERID.TXT", 0x200000, 0x10},
      {"CONFIG.TXT", 0x300000, 0x10},
  };
  for (const char* source : {"application", "tables"}) {
    SCOPED_TRACE(source);
    ProgrammerFolder folder(false);
    const auto asmFile = std::filesystem::path(DORVANE_SOURCE_DIR) / "tests/programmer/fixtures" / (std::string(source) + ".asm");
    const auto hex = folder.Path() / "program.hex";
    ASSERT_EQ(Shell("gpasm -o '" + hex.string() + "' '" + asmFile.string() + "'"), 0);
    platform::fakes::ScriptedPrompter prompter;
    const int rows = SplitHexFile(folder.Path(), kRegions, hex.string(), prompter);
    EXPECT_GT(rows, 0);
    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_EQ(ReadRowFile(folder.Path() / "PROGMEM.TXT")->size(), static_cast<std::size_t>(rows));
    for (const Region& region : regions) {
      // EEPROM rows carry the offset alone: the upper part of the address is dropped.
      const std::uint32_t rowBase = region.first == 0xF00000 ? 0 : region.first;
      EXPECT_EQ(RowImage(folder.Path() / region.file, rowBase, region.size),
                SrecImage(hex, region.first, region.size, folder.Path() / "srec.bin"))
          << region.file;
    }
  }
}

}  // namespace
}  // namespace programmer
