// factory-values: the meter restarts with its factory values and is gone
// meanwhile; the command says done only once it answers again and has been
// read, and says that it does not answer when it never comes back.
#include <gtest/gtest.h>

#include "meter/operations_log.h"
#include "tests/cli/cli_fixture.h"

namespace cli::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

class FactoryValues : public CliFixture {
 protected:
  // The meter is unplugged at the restart pause and plugged again after
  // `secondsAway` one-second pauses (never when negative).
  void AwayAfterTheRestart(int secondsAway) {
    clock.onPause = [this, secondsAway](milliseconds duration) {
      if (duration == seconds(3)) {
        service().unplug(kMeter152);
        away = true;
      } else if (away && duration == seconds(1) && ++waited == secondsAway) {
        service().plug(kMeter152);
        away = false;
      }
    };
  }

  bool away = false;
  int waited = 0;
};

TEST_F(FactoryValues, WaitsForTheMeterToAnswerAgainBeforeSayingDone) {
  AwayAfterTheRestart(4);
  const auto result = Run({"factory-values", "--id", "0x2C3D", "--yes"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "The meter 0x00002C3D holds its factory values\n");
  EXPECT_EQ(waited, 4) << "asked once a second until the meter was back";
  EXPECT_FALSE(away);
  const auto log = meter::OperationsLog(logFile()).Read(kMeter152);
  ASSERT_EQ(log.entries.size(), 1u);
  EXPECT_TRUE(log.entries[0].done);
}

TEST_F(FactoryValues, AMeterThatNeverComesBackIsNotDone) {
  AwayAfterTheRestart(-1);
  const auto result = Run({"factory-values", "--id", "0x2C3D", "--yes"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_NE(
      result.err.find("the factory values were sent to the meter 0x00002C3D, but it does not answer since "
                      "its restart (waited 13 s)"),
      std::string::npos)
      << result.err;
  EXPECT_GE(waited, 10) << "it was asked once a second";
  const auto log = meter::OperationsLog(logFile()).Read(kMeter152);
  ASSERT_EQ(log.entries.size(), 1u);
  EXPECT_FALSE(log.entries[0].done);
}

}  // namespace
}  // namespace cli::testing
