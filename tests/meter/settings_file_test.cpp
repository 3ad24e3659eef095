// Settings files: round trips for both layouts of the block, and files that
// are refused without anything changing.
#include "meter/settings_file.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "config/atomic_file.h"
#include "meter/settings_compare.h"
#include "platform/testing/file_size_limit.h"
#include "platform/testing/scratch_folder.h"
#include "tests/meter/settings_blocks.h"

namespace {

using meter::testing::FactoryBlock;
using meter::testing::With;
using nlohmann::json;

constexpr std::time_t kSavedAt = 1797438000;  // 2026-12-16T16:20:00Z

// The parsed document is kept in a variable because the loop refers to its inside; looping over a
// part of a temporary would leave that reference dangling.
std::vector<std::string> ListedNames(const std::string& text) {
  std::vector<std::string> names;
  const auto root = json::parse(text);
  for (const auto& entry : root["settings"]) names.push_back(entry["name"]);
  return names;
}

// Compares whole names, so "Gain" is not found in a list that holds just "Gain (before 1.61)". The
// round trip test relies on this.
bool Lists(const std::vector<std::string>& names, const char* name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// A block from one side of firmware 1.61, with the gain setting that its file must list and the
// one that belongs to the other side.
struct Layout {
  const char* label;
  meter::BlockImage block;
  const char* gainListed;
  const char* gainNotListed;
};
void PrintTo(const Layout& layout, std::ostream* out) {
  *out << "firmware " << layout.label;
}

class SettingsFileRoundTrip : public ::testing::TestWithParam<Layout> {};

// Saves a block, loads it again and compares, then looks at the written text itself, since a
// reader and writer that share a mistake would still agree with each other.
TEST_P(SettingsFileRoundTrip, SavesLoadsAndComparesEqual) {
  const auto& layout = GetParam();
  platform::fakes::ScratchFolder folder("dorvane-settings");
  const auto file = folder.path() / "meter.json";
  const auto snapshot = meter::MakeSnapshot(layout.block, 0x1A2B, 13, kSavedAt);
  // An empty string means success; on failure it is the message.
  ASSERT_EQ(meter::WriteSettingsFile(file, snapshot), "");

  const auto load = meter::ReadSettingsFile(file);
  ASSERT_TRUE(load.snapshot) << load.error;
  EXPECT_EQ(load.snapshot->savedAt, "2026-12-16T16:20:00Z");
  EXPECT_EQ(load.snapshot->uniqueId, 0x1A2Bu);
  EXPECT_EQ(load.snapshot->productType, 13);
  // Compares every byte of the image, including those that no setting covers and those outside the
  // read ranges, which are 0 in both.
  EXPECT_EQ(load.snapshot->block, layout.block);
  EXPECT_TRUE(meter::CompareBlocks(layout.block, load.snapshot->block).empty());

  const auto text = platform::fakes::ReadAll(file);
  const auto root = json::parse(text);
  // The id is written as 8 upper-case digits with leading zeros, so 0x1A2B becomes 00001A2B; the
  // reader refuses the short form.
  EXPECT_EQ(root["meter"]["unique_id"], "00001A2B");
  EXPECT_EQ(root["meter"]["product"], "Dorvane");
  const auto names = ListedNames(text);
  EXPECT_TRUE(Lists(names, layout.gainListed)) << layout.label;
  EXPECT_FALSE(Lists(names, layout.gainNotListed)) << layout.label;
}

// Each block also carries values that are easy to lose in a text file: a letter outside ASCII in
// the comment, a fraction and a negative number.
INSTANTIATE_TEST_SUITE_P(
    BothLayouts, SettingsFileRoundTrip,
    ::testing::Values(Layout{"1.55",
                             With(With(FactoryBlock(1, 0x55), "Gain (before 1.61)", 1.25), "Table Comment",
                                  std::string("Butterfly 4 in é")),
                             "Gain (before 1.61)", "Gain"},
                      Layout{"1.64",
                             With(With(FactoryBlock(1, 0x64), "Gain", 0.8), "Zero Adjust OFFSET", -1.5),
                             "Gain", "Gain (before 1.61)"}),
    [](const auto& test) {
      // A test name cannot hold the dot of the label, so the digit after it picks the name: "1.55"
      // gives '5' and "1.64" gives '6'. A further layout would need its own name here, as names
      // must be unique.
      return test.param.label[2] == '5' ? std::string("Below161") : std::string("From161");
    });

// The text that the refusal cases start from, made without a file.
std::string ValidText() {
  return meter::SettingsJson(meter::MakeSnapshot(FactoryBlock(1, 0x64), 0x1A2B, 13, kSavedAt));
}

// Applies one edit to a valid file and writes it out as JSON again, so the refusal can come from
// that edit and not from broken syntax.
std::string Edited(const std::function<void(json&)>& edit) {
  auto root = json::parse(ValidText());
  edit(root);
  return root.dump(2);
}

// A file text that must not load, with a piece of the message that tells why.
struct Refused {
  const char* label;
  std::string text;
  const char* reason;  // part of the message
};
void PrintTo(const Refused& c, std::ostream* out) {
  *out << c.label;
}

class SettingsFileRefusal : public ::testing::TestWithParam<Refused> {};

// Besides the refusal, checks that the message gives the particular reason and that reading did
// not alter the file.
TEST_P(SettingsFileRefusal, RefusesWithAClearMessageAndLeavesTheFile) {
  const auto& c = GetParam();
  platform::fakes::ScratchFolder folder("dorvane-settings");
  const auto file = folder.path() / "meter.json";
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the file is read. Binary mode keeps the bytes equal to c.text for the last check.
  std::ofstream(file, std::ios::binary) << c.text;
  const auto load = meter::ReadSettingsFile(file);
  EXPECT_FALSE(load.snapshot);
  EXPECT_NE(load.error.find("was not loaded"), std::string::npos) << load.error;
  EXPECT_NE(load.error.find(c.reason), std::string::npos) << load.error;
  EXPECT_EQ(platform::fakes::ReadAll(file), c.text);
}

// The cases go from broken syntax through a wrong format or version to damaged ranges, and then to
// files that are well formed but contradict themselves.
INSTANTIATE_TEST_SUITE_P(
    DamagedForeignNewer, SettingsFileRefusal,
    ::testing::Values(
        Refused{"NotJson", "{\"format\": \"dorvane-settings\", ", "not a readable settings file"},
        Refused{"Truncated", ValidText().substr(0, 500), "not a readable settings file"},
        Refused{"OtherFormat", Edited([](json& r) { r["format"] = "kvane-settings"; }),
                "not a Dorvane settings file"},
        Refused{"NoFormat", "[1, 2, 3]", "not a Dorvane settings file"},
        Refused{"NewerVersion", Edited([](json& r) { r["format_version"] = 2; }), "newer program"},
        Refused{"OneRangeMissing", Edited([](json& r) { r["block"].erase(1); }), "two ranges"},
        Refused{"ShortRange", Edited([](json& r) { r["block"][0]["bytes"] = "00 11 22"; }),
                "does not hold 133 bytes"},
        Refused{"NotHex", Edited([](json& r) {
                  // The text is two digits and a space per byte, so index 3 is the first digit of
                  // the second byte. The second range starts at byte 200, which makes this byte
                  // 201, as the message says.
                  auto bytes = r["block"][1]["bytes"].get<std::string>();
                  bytes[3] = 'G';
                  r["block"][1]["bytes"] = bytes;
                }),
                "other than hexadecimal bytes at byte 201"},
        Refused{"SettingEditedByHand", Edited([](json& r) {
                  // The list of settings is checked against the block: the edit says 25 while the
                  // bytes still hold 10. The loop needs a reference, or the edit would go to a
                  // copy.
                  for (auto& s : r["settings"])
                    if (s["name"] == "Pulse Width") s["value"] = 25;
                }),
                "\"Pulse Width\" says 25 but its block holds 10"},
        Refused{"SerialEditedByHand", Edited([](json& r) { r["meter"]["serial_number"] = 5; }),
                "serial_number does not match"},
        Refused{"BadUniqueId", Edited([](json& r) { r["meter"]["unique_id"] = "1A2B"; }),
                "8 hexadecimal digits"}),
    [](const auto& test) { return std::string(test.param.label); });

TEST(SettingsFile, KeepsWhatItDoesNotKnowAndWhatIsNotFinite) {
  // A setting a later program adds is ignored; a NaN single is kept as text.
  auto block = FactoryBlock(1, 0x64);
  // With 0x7F in the top byte and 0xC0 below it, the single has all exponent bits and the highest
  // fraction bit set, which is a NaN whatever the two lower bytes hold. JSON has no number for
  // that.
  block[meter::pm::kLowGain + 3] = 0x7F;
  block[meter::pm::kLowGain + 2] = 0xC0;
  auto root = json::parse(meter::SettingsJson(meter::MakeSnapshot(block, 7, 13, kSavedAt)));
  root["settings"].push_back({{"name", "Setting Of Tomorrow"}, {"value", 3}, {"unit", ""}});
  const auto load = meter::ParseSettingsJson(root.dump());
  ASSERT_TRUE(load.snapshot) << load.error;
  // Equality of the bytes shows that the NaN came back with the same bits, which comparing it as a
  // number could not, as a NaN is unequal to itself.
  EXPECT_EQ(load.snapshot->block, block);
}

TEST(SettingsFile, AFileSavedWithTheTwoDigitVersionTextStillLoads) {
  // Earlier saves wrote minor 0x05 as "1.05"; the text is "1.5" now.
  const auto block = FactoryBlock(1, 0x05);
  // The version text stands twice in the file, as the meter's firmware and as a setting, and both
  // are changed to the old form so that they agree as in an earlier save.
  auto root = json::parse(meter::SettingsJson(meter::MakeSnapshot(block, 7, 13, kSavedAt)));
  EXPECT_EQ(root["meter"]["firmware"], "1.5");
  root["meter"]["firmware"] = "1.05";
  for (auto& s : root["settings"])
    if (s["name"] == "Version") s["value"] = "1.05";
  const auto load = meter::ParseSettingsJson(root.dump());
  ASSERT_TRUE(load.snapshot) << load.error;
  // The loaded block still holds minor 0x05: the bytes come from the block and not from the
  // version text.
  EXPECT_EQ(load.snapshot->block, block);
}

TEST(SettingsFile, AFailedWriteLeavesThePreviousFile) {
  platform::fakes::ScratchFolder folder("dorvane-settings");
  const auto file = folder.path() / "meter.json";
  const auto first = meter::MakeSnapshot(FactoryBlock(1, 0x64), 1, 13, kSavedAt);
  ASSERT_EQ(meter::WriteSettingsFile(file, first), "");
  const auto before = platform::fakes::ReadAll(file);
  // Declared outside the inner block, so that the size limit has ended before the message and the
  // files are checked.
  std::string error;
  {
    // The disk is full.
    const platform::fakes::FileSizeLimit full(100);
    // The second snapshot is of another firmware, 1.44 in place of 1.64, so the file would differ
    // from before if any of it had been replaced.
    error = meter::WriteSettingsFile(file, meter::MakeSnapshot(FactoryBlock(1, 0x44), 1, 13, kSavedAt));
  }
  EXPECT_NE(error.find("Cannot write " + file.string()), std::string::npos) << error;
  EXPECT_EQ(platform::fakes::ReadAll(file), before);
  // The unfinished temporary file must be gone as well, or failed saves would pile up beside the
  // settings file.
  EXPECT_TRUE(config::TemporaryFilesOf(file).empty());
}

TEST(SettingsFile, TimesAreUtcIso8601) {
  EXPECT_EQ(meter::UtcIsoTime(0), "1970-01-01T00:00:00Z");
  // The same number is the factory block's "Start Date/Time".
  EXPECT_EQ(meter::UtcIsoTime(1736933400), "2025-01-15T09:30:00Z");
  EXPECT_EQ(meter::UtcIsoTime(kSavedAt), "2026-12-16T16:20:00Z");
}

}  // namespace
