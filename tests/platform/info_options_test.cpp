// --help and --version, answered before any window opens.
#include "platform/info_options.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "platform/program_version.h"

namespace platform {
namespace {

struct Case {
  std::vector<const char*> arguments;  // after the program name
  std::optional<int> status;
  const char* output;
};

TEST(InfoOptionsTest, OnlyALoneHelpOrVersionIsAnswered) {
  const std::string version = std::string("tool ") + kVersionText + "\n";
  const Case cases[] = {
      {{"--help"}, 0, "usage\n"},
      {{"-h"}, 0, "usage\n"},
      {{"--version"}, 0, version.c_str()},
      {{}, std::nullopt, ""},
      {{"--version", "--help"}, std::nullopt, ""},  // left to the program, which refuses it
      {{"-platform"}, std::nullopt, ""},
      {{"LANGUE=English ;device=dorvane"}, std::nullopt, ""},
  };
  for (const auto& c : cases) {
    std::vector<const char*> argv{"tool"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    std::ostringstream out;
    EXPECT_EQ(AnswerInfoOption(static_cast<int>(argv.size()), argv.data(), "tool", "usage\n", out), c.status);
    EXPECT_EQ(out.str(), c.output);
  }
}

}  // namespace
}  // namespace platform
