// log: the operations log as text and JSON, newest first, by meter, with a
// warning for each damaged line.
#include <ctime>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "meter/operations_log.h"
#include "platform/testing/scoped_variable.h"
#include "tests/cli/cli_fixture.h"
#include "tests/cli/golden_file.h"

namespace cli::testing {
namespace {

class LogCommand : public CliFixture {
 protected:
  void Append(std::uint32_t id, const char* operation, const char* time, bool done) {
    meter::OperationEntry entry;
    entry.time = time;
    entry.program = "dorvane";
    entry.operation = operation;
    entry.uniqueId = id;
    entry.serialNumber = 1234;
    entry.firmwareBefore = "1.52";
    entry.firmwareAfter = done ? "1.64" : "1.52";
    entry.done = done;
    entry.reason = done ? "" : "the programmer failed";
    // As earlier entries hold them: the values with their units, no texts.
    if (done)
      entry.changes = {{"IIR Filter", "350", "400"},
                       {"Programming date", "1736933400 meter seconds", "1797438000 meter seconds"},
                       {"Units", "0 flow unit code", "4 flow unit code"}};
    ASSERT_EQ(meter::OperationsLog(logFile()).Append(entry), "");
  }
};

TEST_F(LogCommand, ListsNewestFirstSkipsADamagedLineWithAWarningAndFiltersById) {
  Append(kMeter164, meter::operation::kUpdate, "2026-12-16T16:00:00Z", true);
  std::ofstream(logFile(), std::ios::app) << "{\"time\": \"2026-12-16T16:0\n";
  Append(kMeter152, meter::operation::kUpdate, "2026-12-16T16:05:00Z", false);
  Append(kMeter164, meter::operation::kResetVolume, "2026-12-16T16:10:00Z", true);

  // Times and dates as the screens show them: the C locale's short date, in UTC.
  platform::fakes::ScopedVariable zone("TZ", "UTC");
  tzset();
  const auto all = Run({"log"});
  EXPECT_EQ(all.status, 0);
  ExpectGolden("log.txt", all.out);
  EXPECT_EQ(all.err,
            "dorvane-cli: warning: line 2 of " + logFile().string() + " is damaged and was skipped\n");

  const auto one = Run({"log", "--id", "11325", "--json"});
  EXPECT_EQ(one.status, 0);
  const auto json = nlohmann::json::parse(one.out);
  ASSERT_EQ(json.size(), 1u);
  EXPECT_EQ(json[0]["id"], kMeter152);
  EXPECT_EQ(json[0]["result"], "failed");
  EXPECT_EQ(json[0]["reason"], "the programmer failed");
  EXPECT_TRUE(json[0]["backup"].is_null());
  EXPECT_EQ(json[0]["time"], "2026-12-16T16:05:00Z");  // as logged, the text beside it
  EXPECT_EQ(json[0]["time_text"], "12/16/26 16:05:00");

  const auto newest = nlohmann::json::parse(Run({"log", "--id", "0x1A2B", "--json"}).out).at(0);
  EXPECT_EQ(newest["changes"][2]["before"], "0 flow unit code");
  EXPECT_EQ(newest["changes"][2]["before_text"], "USgal/min (0)");
  EXPECT_EQ(newest["changes"][2]["after_text"], "m3/h (4)");
}

TEST_F(LogCommand, ALogThatCannotBeReadIsExitTwo) {
  std::filesystem::create_directories(logFile());
  const auto result = Run({"log"});
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.err.find("cannot read"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace cli::testing
