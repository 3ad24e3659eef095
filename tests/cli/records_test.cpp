// The records around a change made from the command line: a log entry whose
// texts are not UTF-8 (a backups folder named in Latin-1) is written all the
// same, after the change, and the command never says that nothing was sent.
#include <gtest/gtest.h>

#include "meter/operations_log.h"
#include "tests/cli/cli_fixture.h"

namespace cli::testing {
namespace {

TEST_F(CliFixture, ALogEntryWithTextThatIsNotUtf8IsWrittenAndTheChangeReported) {
  const auto backups = folder() /
                       "donn\xE9"
                       "es" /
                       "backups";
  std::istringstream in;
  std::ostringstream out, err;
  Environment environment{
      {in, out, err, false, false}, link(), clock, configFile(), logFile(), backups, DORVANE_OUT_DIR};
  const int status = cli::Run({"factory-values", "--id", "0x2C3D", "--yes"}, environment);
  EXPECT_EQ(status, 0) << err.str();
  EXPECT_EQ(out.str(), "The meter 0x00002C3D holds its factory values\n");
  EXPECT_EQ(err.str().find("nothing"), std::string::npos) << err.str();
  const auto log = meter::OperationsLog(logFile()).Read(kMeter152);
  ASSERT_EQ(log.entries.size(), 1u);
  EXPECT_TRUE(log.entries[0].done);
  EXPECT_NE(log.entries[0].backupFile.find("donn\uFFFD"
                                           "es"),
            std::string::npos)
      << log.entries[0].backupFile;
}

}  // namespace
}  // namespace cli::testing
