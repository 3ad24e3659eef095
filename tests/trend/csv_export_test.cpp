/*
 * Checks the CSV text made from two fixed ticks, the time stamps, and the export to a file.
 * CsvText converts each tick to the unit code it is given and puts the unit names in the header,
 * and Lines cuts the text into rows to compare.
 */
#include "trend/csv_export.h"

#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <sstream>

#include "config/atomic_file.h"
#include "platform/testing/scratch_folder.h"

namespace trend {
namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // Drops the carriage return of a CRLF ending, so rows compare the same with either line
    // ending.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

SampleStore TwoTicks() {
  SampleStore store(10);
  Sample a;
  a.timeMs = 1797437605120;  // 2026-12-16T16:13:25.120Z
  a.frequencyHz = 312.5f;
  a.flow = 1.25f;
  a.currentMa = 12.0f;
  a.volume = 1500.0f;
  a.flowUnit = 2;  // l/s
  store.Add(a);
  Sample b;  // a maintenance tick: no flow, no volume
  b.timeMs = a.timeMs + 1000;
  b.frequencyHz = 0.1f;
  b.currentMa = 0;
  store.Add(b);
  return store;
}

TEST(CsvExportTest, HeaderWithUnitsAndOneRowPerTick) {
  const auto lines = Lines(CsvText(TwoTicks(), {4, "m3/h", "m3"}));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Time (UTC),Frequency Average (Hz),Flow (m3/h),4/20 mA Output (mA),Volume (m3)");
  // 1.25 l/s times 3.6 is 4.5 m3/h, and 1500 litres are 1.5 m3.
  EXPECT_EQ(lines[1], "2026-12-16T16:13:25.120Z,312.5,4.5,12,1.5");
  // A measured current of 0 prints as 0, while the flow and volume never set stay empty. 0.1f must
  // not show its float error, as 0.10000000149 would.
  EXPECT_EQ(lines[2], "2026-12-16T16:13:26.120Z,0.1,,0,");
}

// A decimal comma for the streams of the program.
struct CommaPunct : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  // Groups of three digits: a stream that took up this locale would print 1500 as 1.500.
  std::string do_grouping() const override { return "\3"; }
  char do_thousands_sep() const override { return '.'; }
};

TEST(CsvExportTest, DecimalPointWhateverTheLocale) {
  // The C library's locale too, where the system has one with a decimal comma.
  const char* before = std::setlocale(LC_ALL, nullptr);
  // Copied, because a later setlocale call may overwrite the string that the pointer refers to.
  const std::string saved = before ? before : "C";
  for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE", "C"}) {
    if (std::setlocale(LC_ALL, name)) break;
  }
  // The locale owns the new facet and deletes it with its last copy.
  const auto global = std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
  const auto lines = Lines(CsvText(TwoTicks(), {2, "l/s", "l"}));
  std::locale::global(global);
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(lines[1], "2026-12-16T16:13:25.120Z,312.5,1.25,12,1500");
}

TEST(CsvExportTest, UnitNamesThatNeedQuoting) {
  // A comma or a quote in a name puts the whole field in quotes, with inner quotes doubled. The
  // empty store still gives a header.
  const auto lines = Lines(CsvText(SampleStore(1), {0, "gal,US", "\"gal\""}));
  EXPECT_EQ(
      lines[0],
      "Time (UTC),Frequency Average (Hz),\"Flow (gal,US)\",4/20 mA Output (mA),\"Volume (\"\"gal\"\")\"");
}

TEST(CsvExportTest, TimesBeforeAndLongAfter1970) {
  EXPECT_EQ(IsoUtc(0), "1970-01-01T00:00:00.000Z");
  // Needs rounding down: plain division would turn -1 ms into second 0 with a remainder of -1.
  EXPECT_EQ(IsoUtc(-1), "1969-12-31T23:59:59.999Z");
  EXPECT_EQ(IsoUtc(4102444800000), "2100-01-01T00:00:00.000Z");
}

TEST(CsvExportTest, ExportReplacesTheFileWholeOrNotAtAll) {
  platform::fakes::ScratchFolder folder("dorvane-trend");
  const auto path = folder.path() / "trend.csv";
  ASSERT_TRUE(ExportCsv(TwoTicks(), {2, "l/s", "l"}, path));
  EXPECT_EQ(Lines(platform::fakes::ReadAll(path)).size(), 3u);
  EXPECT_TRUE(config::TemporaryFilesOf(path).empty());
  // A folder that is not there: refused, nothing left behind.
  EXPECT_FALSE(ExportCsv(TwoTicks(), {2, "l/s", "l"}, folder.path() / "missing" / "trend.csv"));
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "missing"));
}

}  // namespace
}  // namespace trend
