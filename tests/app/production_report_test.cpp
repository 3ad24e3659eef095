// The production report's block against a golden file kept beside this test,
// the collection by Tag, the proposed file names and appending to the log.
#include "app/production_report.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/testing/scoped_environment.h"
#include "report_fixture.h"
#include "tests/config/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace app::report;
using config::testing::TempFolder;

// Binary mode keeps CR and LF bytes as they are on disk. A file that cannot be opened gives an
// empty string, not an error, so callers must check for that where it matters.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Splits only at CR LF: "a\r\n\r\nb" gives "a", "" and "b". A final CR LF adds no empty line, and
// a lone LF stays inside its line, where a comparison will show it.
std::vector<std::string> SplitCrLf(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (auto end = bytes.find("\r\n"); end != std::string::npos; end = bytes.find("\r\n", start)) {
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  if (start < bytes.size()) lines.push_back(bytes.substr(start));
  return lines;
}

// Content with every value fixed, including the current time, so that the encoded block can be
// compared byte for byte. Changing anything here also means changing the golden file.
ReportContent Fixture() {
  ReportContent c;
  c.now = "16/12/2024 10:41:07";
  c.orderCaption = "N° de Commande";
  c.order = "A-1234";
  // The bare LF makes the comment span two lines, which must come out with CR LF like the rest.
  c.comments = "Valve DN 50 on line 3\nchecked with 12.5 Hz";
  c.versionCaption = "Version";
  c.version = "1.61";
  c.serialCaption = "Serial N°";
  c.serial = "120034";
  c.dateCaption = "Programming date";
  c.date = "16/12/2024 10:30:00";
  // Each screen is collected on its own and the results are joined, so a caption on one screen
  // cannot pair with a value on the other.
  c.collected = CollectByTag(report_fixture::MaintenanceScreen());
  const auto user = CollectByTag(report_fixture::UserScreen());
  c.collected.insert(c.collected.end(), user.begin(), user.end());
  c.parametersCaption = "Parameters";
  c.calibrationCaption = "Calibration : Globe valves 2024";
  c.sizeCaption = "Size";
  // The first member tells whether a valve is selected. Here only the metric side has one; the US
  // side keeps its list name with empty size and valve.
  c.metric = {true, "EU_2024", "DN 50", "Globe 50"};
  c.us = {false, "US_2024", "", ""};
  c.cutOffs = {"20", "50", "150"};
  c.pointHz = {"10.00", "48.25", "96.50"};
  c.outputCaption = "Output Parameters";
  return c;
}

// Built from the source folder given at compile time, so the tests do not depend on the working
// directory.
const fs::path kGolden = fs::path(DORVANE_SOURCE_DIR) / "tests/app/fixtures/production_report.golden";

TEST(ProductionReport, BlockMatchesGoldenFileLineByLine) {
  const auto golden = SplitCrLf(ReadAll(kGolden));
  const auto written = SplitCrLf(EncodeReport(BuildReportLines(Fixture())));
  // An unreadable golden file reads as no lines at all, and is stopped here before it floods the
  // output with differences.
  ASSERT_FALSE(golden.empty());
  // Runs to the longer of the two, so lines lost or added at the end also fail, with "<missing>"
  // on the shorter side.
  for (std::size_t i = 0; i < std::max(golden.size(), written.size()); ++i) {
    const auto g = i < golden.size() ? golden[i] : "<missing>";
    const auto w = i < written.size() ? written[i] : "<missing>";
    EXPECT_EQ(g, w) << "line " << i + 1;
  }
}

TEST(ProductionReport, SecondReportIsAppendedAfterTheFirst) {
  TempFolder folder;
  const auto target = folder.Path() / "A-1234.log";
  const auto block = EncodeReport(BuildReportLines(Fixture()));
  // AppendToFile returns an empty string on success and a non-empty one on failure.
  ASSERT_EQ(AppendToFile(target, block), "");
  ASSERT_EQ(AppendToFile(target, block), "");
  const auto golden = ReadAll(kGolden);
  // Exact doubling shows that nothing is put between two reports and that the first one is not
  // rewritten.
  EXPECT_EQ(ReadAll(target), golden + golden);
}

TEST(ProductionReport, FileThatCannotBeWrittenIsLeftAsItWas) {
  TempFolder folder;
  // A folder where the file should be: nothing can be appended to it.
  const auto folderTarget = folder.Path() / "busy.log";
  fs::create_directory(folderTarget);
  EXPECT_NE(AppendToFile(folderTarget, "x\r\n"), "");
  EXPECT_TRUE(fs::is_directory(folderTarget));

  // A read-only log: it stays whole.
  const auto target = folder.Path() / "old.log";
  { std::ofstream(target, std::ios::binary) << "earlier report\r\n"; }
  fs::permissions(target, fs::perms::owner_read);
  // Some accounts, such as root, can write despite the read-only bit, and then the failure cannot
  // be provoked. Opening in append mode without writing leaves the contents as they were.
  if (std::ofstream(target, std::ios::app).is_open())
    GTEST_SKIP() << "running with rights that ignore permissions";
  EXPECT_NE(AppendToFile(target, "new block\r\n"), "");
  EXPECT_EQ(ReadAll(target), "earlier report\r\n");
  fs::permissions(target, fs::perms::owner_all);
}

// Writing a temporary copy and renaming it over the log would fail here: it would turn the link
// into a plain file, could change the rights, could overwrite order.log.tmp and would need write
// access to the folder. The append has to go through the link into the existing file.
TEST(ProductionReport, AppendingKeepsTheLinkTheRightsAndTheTemporaryNameAndNeedsNoFolderRights) {
  TempFolder folder;
  const auto logs = folder.Path() / "logs";
  fs::create_directory(logs);
  const auto real = logs / "real.log";
  { std::ofstream(real, std::ios::binary) << "earlier report\r\n"; }
  fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  const auto link = logs / "order.log";
  fs::create_symlink(real, link);
  const auto tmp = logs / "order.log.tmp";
  { std::ofstream(tmp, std::ios::binary) << "someone's file"; }
  // The folder itself may not be written: the log is.
  fs::permissions(logs, fs::perms::owner_read | fs::perms::owner_exec);

  EXPECT_EQ(AppendToFile(link, "new block\r\n"), "");
  // Write access is given back so that the folder's contents can be removed again.
  fs::permissions(logs, fs::perms::owner_all);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadAll(real), "earlier report\r\nnew block\r\n");
  // The mask leaves only the read, write and execute bits for the comparison.
  EXPECT_EQ(fs::status(real).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(ReadAll(tmp), "someone's file");
}

TEST(ProductionReport, ReportsLeaveAReadOnlyProgramFolderForTheUsersDataFolder) {
  TempFolder program, home;
  platform::fakes::ScopedEnvironment env;
  env.Set("XDG_DATA_HOME", home.Path().string());
  // Starts as true so that the first call has to set it to false itself.
  bool moved = true;
  EXPECT_EQ(ReportFolder(program.Path(), /*programFolderWritable=*/true, moved), program.Path());
  EXPECT_FALSE(moved);
  EXPECT_FALSE(fs::exists(home.Path() / "dorvane"));

  // The flag passed below is what tells ReportFolder about the program folder. The real rights are
  // removed too, so that a stray write there is refused, and the is_empty check catches one made
  // with rights that ignore them.
  fs::permissions(program.Path(), fs::perms::owner_read | fs::perms::owner_exec);
  const auto folder = ReportFolder(program.Path(), /*programFolderWritable=*/false, moved);
  EXPECT_TRUE(moved);
  EXPECT_EQ(folder, home.Path() / "dorvane" / "reports");
  const auto log = ProposedReportPath(folder, "1234");
  // The test creates neither "dorvane" nor "reports", so success here also shows that the folders
  // were made on the way.
  EXPECT_EQ(AppendToFile(log, "block\r\n"), "");
  EXPECT_EQ(ReadAll(log), "block\r\n");
  EXPECT_TRUE(fs::is_empty(program.Path()));
  fs::permissions(program.Path(), fs::perms::owner_all);
}

TEST(ProductionReport, CollectionPairsCaptionsWithValuesOfTheSameNumericTag) {
  using report_fixture::Caption;
  using report_fixture::Check;
  using report_fixture::Value;
  // Tags that are numbers match by value, so "19.0" pairs with "19" and "+20" with "20"; others,
  // like "x", match as text. Both captions with Tag 19 receive the one value 0.00. Controls with
  // an empty Tag are left out, even a ticked box.
  const auto lines = CollectByTag({
      Caption("19", "Update Tables"),
      Caption("19", "Min Value"),
      Value("19.0", "0.00"),
      Value("+20", "25.00"),
      Caption("20", "Max Value"),
      Check("21", "Desk Calibration", false),
      Check("", "Continuous Reading", true),
      Caption("", "Factory Values"),
      Value("", "orphan"),
      Caption("x", "Named"),
      Value("x", "by text"),
  });
  // Captioned values keep the captions' order and the check boxes follow, so "Desk Calibration"
  // comes last although it stood before "Named". The Tag kept is the caption's spelling: "20", not
  // "+20".
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"Update Tables : 0.00", "19"}, {"Min Value : 0.00", "19"},         {"Max Value : 25.00", "20"},
      {"Named : by text", "x"},       {"Desk Calibration : False", "21"},
  };
  ASSERT_EQ(lines.size(), expected.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].text, expected[i].first);
    EXPECT_EQ(lines[i].tag, expected[i].second);
  }
}

TEST(ProductionReport, WithinATagTheCaptionedValuesComeBeforeTheCheckBoxes) {
  // The user screen lists the pulse-mode box before the pulse weight; the
  // report still gives the weight first under Tag 35.
  auto c = Fixture();
  const auto lines = BuildReportLines(c);
  const auto weight = std::find(lines.begin(), lines.end(), "Pulse Weight : 10");
  const auto mode = std::find(lines.begin(), lines.end(), "Pulse Mode on Serial Output : True");
  ASSERT_NE(weight, lines.end());
  ASSERT_NE(mode, lines.end());
  // Requires the two lines to be adjacent, not merely in the right order.
  EXPECT_EQ(mode, weight + 1);
}

TEST(ProductionReport, TagWalkStopsAtTheNumberOfCollectedLines) {
  ReportContent c;
  // Three collected lines let the walk reach Tag 2 but not Tag 30, so "late" is dropped. Large
  // Tags therefore appear only when enough lines were collected.
  c.collected = {{"early", "2"}, {"late", "30"}, {"other", "1"}};
  const auto lines = BuildReportLines(c);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "early"), lines.end());
  EXPECT_EQ(std::find(lines.begin(), lines.end(), "late"), lines.end());
  EXPECT_EQ(std::find(lines.begin(), lines.end(), "Output Parameters"), lines.end());
}

TEST(ProductionReport, NoValveBeyondTheFirstEntryPutsTag16LinesRightAfterTheHeading) {
  auto c = Fixture();
  // The US side is already unselected in Fixture(), so this leaves no valve on either side.
  c.metric.selected = false;
  const auto lines = BuildReportLines(c);
  const auto heading = std::find(lines.begin(), lines.end(), c.calibrationCaption);
  ASSERT_NE(heading, lines.end());
  // Makes sure two more lines follow the heading before they are read.
  ASSERT_LT(std::distance(lines.begin(), heading) + 2, static_cast<long>(lines.size()));
  EXPECT_EQ(*(heading + 1), "");
  EXPECT_EQ(*(heading + 2), "EU_2024 : DN 50");
}

TEST(ProductionReport, ProposedFileNames) {
  const fs::path folder = "/opt/dorvane";
  // An empty order gives "report.log". Otherwise ".log" is added unless the name already contains
  // it, in any case and even in the middle, as in "a.Log.old". Slashes become underscores, so
  // "../../etc/x" stays a single file name inside the folder.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "/opt/dorvane/report.log"},         {"1234", "/opt/dorvane/1234.log"},
      {"1234.LOG", "/opt/dorvane/1234.LOG"},   {"1234.log", "/opt/dorvane/1234.log"},
      {"a.Log.old", "/opt/dorvane/a.Log.old"}, {"../../etc/x", "/opt/dorvane/.._.._etc_x.log"},
  };
  for (const auto& [order, path] : cases)
    EXPECT_EQ(ProposedReportPath(folder, order), fs::path(path)) << order;
}

TEST(ProductionReport, TextGoesToTheFileInTheAnsiCodePageWithCrLfEverywhere) {
  // Every line ends in CR LF; the lone LF in "a\nb" is widened while the existing CR LF in
  // "c\r\nd" is not doubled. The degree sign becomes byte B0 and the euro sign byte 80, and the
  // omega, which the code page lacks, becomes a question mark.
  EXPECT_EQ(EncodeReport({"N° 1", "a\nb", "c\r\nd", "€", "Ω"}),
            "N\xB0 1\r\na\r\nb\r\nc\r\nd\r\n\x80\r\n?\r\n");
}

}  // namespace
