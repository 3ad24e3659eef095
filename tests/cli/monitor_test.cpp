// monitor: samples every interval on the test clock, text and CSV with a
// decimal point whatever the locale, Ctrl-C and a meter lost part way.
#include <algorithm>
#include <fstream>
#include <locale>

#include <gtest/gtest.h>

#include "tests/cli/cli_fixture.h"

namespace cli::testing {
namespace {

// A locale that writes numbers with a decimal comma, as many desktops do.
struct DecimalComma : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
};

class GlobalLocale {
 public:
  explicit GlobalLocale(const std::locale& locale) : before_(std::locale::global(locale)) {}
  ~GlobalLocale() { std::locale::global(before_); }

 private:
  std::locale before_;
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

using Monitor = CliFixture;

TEST_F(Monitor, WritesTextAndCsvWithADecimalPointEveryInterval) {
  GlobalLocale comma(std::locale(std::locale::classic(), new DecimalComma));
  const auto csv = folder() / "samples.csv";
  const auto result =
      Run({"monitor", "--id", "0x1A2B", "--count", "3", "--interval", "2.5", "--csv", csv.string()});
  ASSERT_EQ(result.status, 0) << result.err;
  const auto text = Lines(result.out);
  ASSERT_EQ(text.size(), 3u);
  EXPECT_EQ(text[0].rfind("2026-12-16T16:20:00Z  ", 0), 0u) << text[0];
  EXPECT_EQ(text[2].rfind("2026-12-16T16:20:05Z  ", 0), 0u) << text[2];
  const auto rows = Lines(ReadText(csv));
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0], "time,frequency (Hz),output current (mA),flow (USgal/min),volume (USgal)");
  for (std::size_t i = 1; i < rows.size(); ++i) {
    // Five fields, numbers with a point.
    EXPECT_EQ(std::count(rows[i].begin(), rows[i].end(), ','), 4) << rows[i];
    EXPECT_NE(rows[i].find("120.00"), std::string::npos) << rows[i];
  }
  // Two waits of 2.5 s between three samples, in short slices.
  std::chrono::milliseconds waited{0};
  for (auto pause : clock.pauses) waited += pause;
  EXPECT_EQ(waited, std::chrono::milliseconds(5000));
  EXPECT_EQ(watched, (std::vector<bool>{true, false}));
}

TEST_F(Monitor, CtrlCEndsCleanlyWithEverySampleTakenInTheFile) {
  const auto csv = folder() / "samples.csv";
  interruptAt = 15;  // in the wait after the second sample (checks 13 to 22)
  const auto result = Run({"monitor", "--id", "0x1A2B", "--csv", csv.string()});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(Lines(result.out).size(), 2u);
  EXPECT_EQ(Lines(ReadText(csv)).size(), 3u);
  EXPECT_EQ(watched, (std::vector<bool>{true, false}));
}

TEST_F(Monitor, CsvOnStandardOutputHasOnlyTheCsv) {
  const auto result = Run({"monitor", "--id", "0x2C3D", "--count", "2", "--csv", "-"});
  ASSERT_EQ(result.status, 0) << result.err;
  const auto rows = Lines(result.out);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].rfind("time,", 0), 0u);
}

TEST_F(Monitor, ACsvFileThatCannotBeMadeIsBadUsageAndAWrongIdLeavesTheFileAlone) {
  const auto missingFolder = folder() / "no-such-folder" / "samples.csv";
  const auto bad = Run({"monitor", "--id", "0x1A2B", "--count", "1", "--csv", missingFolder.string()});
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("cannot write the CSV file"), std::string::npos) << bad.err;

  const auto kept = folder() / "kept.csv";
  std::ofstream(kept) << "earlier samples\n";
  EXPECT_EQ(Run({"monitor", "--id", "0x99", "--count", "1", "--csv", kept.string()}).status, 3);
  EXPECT_EQ(ReadText(kept), "earlier samples\n");
}

TEST_F(Monitor, AMeterLostPartWayFailsAndKeepsTheSamplesTaken) {
  const auto csv = folder() / "samples.csv";
  // Check 1 comes before the first sample, check 2 in the wait after it.
  onCheck = [this](int check) {
    if (check == 2) service().unplug(kMeter164);
  };
  const auto result = Run({"monitor", "--id", "0x1A2B", "--count", "3", "--csv", csv.string()});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(
      result.err,
      "dorvane-cli: Missing Dorvane: the meter 0x00001A2B stopped answering while reading its live values; "
      "check its cable and power, then try again\n");
  EXPECT_EQ(Lines(result.out).size(), 1u);
  EXPECT_EQ(Lines(ReadText(csv)).size(), 2u);
}

}  // namespace
}  // namespace cli::testing
