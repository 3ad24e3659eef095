// The dorvane-cli program itself, started as a process against the simulator
// of this test: what its main adds to a run (the real streams, whether they
// are a terminal, the link library and config.xml beside it).
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "meter/operations_log.h"
#include "platform/testing/scoped_variable.h"
#include "tests/cli/cli_fixture.h"
#include "tests/cli/golden_file.h"

extern char** environ;

namespace cli::testing {
namespace {

class Program : public CliFixture {
 protected:
  // Runs build/bin/dorvane-cli with standard input from /dev/null (no
  // terminal), its output into files (standard output into `output` when
  // given).
  RunResult Start(std::vector<std::string> arguments, const std::filesystem::path& output = {}) {
    setenv("XDG_STATE_HOME", (folder() / "state").c_str(), 1);
    const auto out = output.empty() ? folder() / "out.txt" : output;
    const auto err = folder() / "err.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const std::string program = std::string(DORVANE_OUT_DIR) + "/dorvane-cli";
    arguments.insert(arguments.begin(), program);
    std::vector<char*> argv;
    for (auto& word : arguments) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    RunResult result;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    unsetenv("XDG_STATE_HOME");
    if (spawned != 0) return result;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (output.empty()) result.out = ReadText(out);
    result.err = ReadText(err);
    return result;
  }
};

TEST_F(Program, ListsTheFleetAsARunInProcessDoes) {
  const auto result = Start({"list"});
  EXPECT_EQ(result.status, 0) << result.err;
  ExpectGolden("list.txt", result.out);
  EXPECT_EQ(result.err, "");
}

TEST_F(Program, RefusesAChangeWithoutATerminalAndWithoutYes) {
  const auto result = Start({"factory-values", "--id", "0x1A2B"});
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.err.find("no terminal to confirm on"), std::string::npos) << result.err;
  EXPECT_EQ(result.out, "");
}

TEST_F(Program, ReadsTheLogUnderXdgStateHome) {
  meter::OperationEntry entry;
  entry.time = "2026-12-16T16:00:00Z";
  entry.program = "dorvane";
  entry.operation = meter::operation::kRestore;
  entry.uniqueId = kMeter164;
  entry.done = true;
  ASSERT_EQ(meter::OperationsLog(folder() / "state/dorvane/operations.jsonl").Append(entry), "");
  // The time in the user's date form and time zone: the C locale's, in UTC.
  platform::fakes::ScopedVariable zone("TZ", "UTC");
  platform::fakes::ScopedVariable locale("LC_ALL", "C");
  const auto result = Start({"log", "--id", "0x1A2B"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "12/16/26 16:00:00  dorvane  restore  0x00001A2B  done\n");
}

// Results that cannot be written (a full disk) end the run with status 1 and
// a message, never with 0 and a file cut short.
TEST_F(Program, AnOutputThatCannotBeWrittenExitsOne) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"read", "--id", "0x1A2B", "--json"}, std::vector<std::string>{"list"}}) {
    SCOPED_TRACE(arguments.front());
    const auto result = Start(arguments, "/dev/full");
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_NE(result.err.find("the results could not be written to the standard output"), std::string::npos)
        << result.err;
  }
}

}  // namespace
}  // namespace cli::testing
