// Confirmation of a change on a terminal: the main program's question on
// standard error, only "y" or "yes" goes ahead; and --dry-run asks nothing.
#include <fstream>

#include <gtest/gtest.h>

#include "tests/cli/cli_fixture.h"

namespace cli::testing {
namespace {

// Pairs the text handed to Run as the reply with whether the reset must then go ahead; each pair
// listed below becomes a test with its own fixture.
struct Answer {
  std::string typed;
  bool goesAhead;
};

class Confirmation : public CliFixture, public ::testing::WithParamInterface<Answer> {};

TEST_P(Confirmation, AsksTheMainProgramsQuestionAndGoesAheadOnlyOnYes) {
  terminal = true;
  const auto result = Run({"reset-volume", "--id", "0x1A2B"}, GetParam().typed);
  // Searching back from position 0 can match only at the start, so 0 means the question comes
  // before anything else on standard error.
  EXPECT_EQ(result.err.rfind("Are you sure to reset the volume ? [y/N] ", 0), 0u) << result.err;
  if (GetParam().goesAhead) {
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "The volume of the meter 0x00001A2B is reset\n");
  } else {
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("not confirmed; nothing was changed"), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
    // A refused reset must not even create the operations log.
    EXPECT_FALSE(std::filesystem::exists(logFile()));
  }
}

// " YES \n" covers capitals and surrounding blanks, "yeah\n" a reply that merely starts like yes,
// "\n" a bare Enter, and "" input that ends without a line.
INSTANTIATE_TEST_SUITE_P(Cli, Confirmation,
                         ::testing::Values(Answer{"y\n", true}, Answer{" YES \n", true}, Answer{"n\n", false},
                                           Answer{"\n", false}, Answer{"", false}, Answer{"yeah\n", false}));

TEST_F(CliFixture, ADryRunOrYesAsksNothingEvenOnATerminal) {
  terminal = true;
  const auto settings = (folder() / "settings.json").string();
  // The restore below reads this file, so a failed save ends the test here.
  ASSERT_EQ(Run({"save", "--id", "0x1A2B", settings}).status, 0);
  for (const auto& arguments : {std::vector<std::string>{"restore", "--id", "0x1A2B", settings, "--dry-run"},
                                std::vector<std::string>{"reset-volume", "--id", "0x1A2B", "--yes"}}) {
    const auto result = Run(arguments);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err.find("[y/N]"), std::string::npos) << result.err;
  }
}

}  // namespace
}  // namespace cli::testing
