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

struct Region {
  const char* file;
  std::uint32_t first, size;
};

#ifdef DORVANE_GPASM_OUTPUT_DIR
// A build for another system (Windows, run under Wine) cannot run the tools:
// the build machine assembled each program and cut srec_cat's images of it
// into this folder beforehand, under the names used below.
const std::filesystem::path kMadeBeforehand = DORVANE_GPASM_OUTPUT_DIR;

bool ToolsPresent() {
  return true;
}

std::filesystem::path Assemble(const std::string& source, const std::filesystem::path&) {
  return kMadeBeforehand / (source + ".hex");
}

std::string SrecImage(const std::string& source, const std::filesystem::path&, const Region& region,
                      const std::filesystem::path&) {
  return ReadAll(kMadeBeforehand / (source + "-" + region.file + ".bin"));
}
#else
int Shell(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str());
}

bool ToolsPresent() {
  EXPECT_EQ(Shell("gpasm --version"), 0) << "gpasm (gputils) is needed: tools/install-deps.sh";
  EXPECT_EQ(Shell("srec_cat -version"), 0) << "srec_cat (srecord) is needed: tools/install-deps.sh";
  return !::testing::Test::HasFailure();
}

std::filesystem::path Assemble(const std::string& source, const std::filesystem::path& folder) {
  const auto asmFile =
      std::filesystem::path(DORVANE_SOURCE_DIR) / "tests/programmer/fixtures" / (source + ".asm");
  const auto hex = folder / "program.hex";
  EXPECT_EQ(Shell("gpasm -o '" + hex.string() + "' '" + asmFile.string() + "'"), 0);
  return hex;
}

// A region as srec_cat reads it: [first, first + size) moved down to 0, gaps
// filled with 0xFF.
std::string SrecImage(const std::string&, const std::filesystem::path& hex, const Region& region,
                      const std::filesystem::path& out) {
  const std::uint32_t first = region.first, size = region.size;
  const std::string command = "srec_cat '" + hex.string() + "' -intel -crop " + std::to_string(first) + " " +
                              std::to_string(first + size) + " -offset -" + std::to_string(first) +
                              " -fill 0xFF 0 " + std::to_string(size) + " -o '" + out.string() + "' -binary";
  EXPECT_EQ(Shell(command), 0) << command;
  return ReadAll(out);
}
#endif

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
  ASSERT_TRUE(ToolsPresent());
  const Region regions[] = {
      {"PROGMEM.TXT", 0x000000, 0x8000},
      {"EEDATA.TXT", 0xF00000, 0x100},
      {"USERID.TXT", 0x200000, 0x10},
      {"CONFIG.TXT", 0x300000, 0x10},
  };
  for (const char* source : {"application", "tables"}) {
    SCOPED_TRACE(source);
    ProgrammerFolder folder(false);
    const auto hex = Assemble(source, folder.Path());
    ASSERT_TRUE(std::filesystem::exists(hex)) << hex;
    platform::fakes::ScriptedPrompter prompter;
    const int rows = SplitHexFile(folder.Path(), kRegions, hex.string(), prompter);
    ASSERT_GT(rows, 0);
    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_EQ(ReadRowFile(folder.Path() / "PROGMEM.TXT")->size(), static_cast<std::size_t>(rows));
    for (const Region& region : regions) {
      // EEPROM rows carry the offset alone: the upper part of the address is dropped.
      const std::uint32_t rowBase = region.first == 0xF00000 ? 0 : region.first;
      const std::string expected = SrecImage(source, hex, region, folder.Path() / "srec.bin");
      ASSERT_EQ(expected.size(), region.size) << region.file;
      EXPECT_EQ(RowImage(folder.Path() / region.file, rowBase, region.size), expected) << region.file;
    }
  }
}

}  // namespace
}  // namespace programmer
