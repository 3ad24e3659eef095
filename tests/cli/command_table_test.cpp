// Whole command lines against the simulated fleet: exit status, standard
// output (golden files for list and read) and the one error line.
#include <gtest/gtest.h>

#include "tests/cli/cli_fixture.h"
#include "tests/cli/golden_file.h"

namespace cli::testing {
namespace {

// Runs complete command lines through the fixture's Run and compares exit status, standard output
// and standard error with what is expected. A parameterised test walks a table of such cases, and
// separate tests cover what needs several runs or a changed fleet: help, the choice of a lone
// meter, and progress on a terminal. GoogleTest builds a new fixture for each test, so a case that
// changes a meter or writes a file leaves nothing behind for the next one.
struct Case {
  std::vector<std::string> arguments;
  int status;
  std::string golden;    // the whole of standard output, or "" to skip
  std::string errorHas;  // part of the error line, or "" for no error line
};

// GoogleTest finds this by argument-dependent lookup and prints the command line when a case
// fails, so it has to stay in the namespace of Case.
std::ostream& operator<<(std::ostream& out, const Case& c) {
  for (const auto& word : c.arguments) out << word << ' ';
  return out;
}

// CliFixture already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class CommandTable : public CliFixture, public ::testing::WithParamInterface<Case> {};

TEST_P(CommandTable, ExitStatusOutputAndErrorLine) {
  // A copy, because the parameter is const and the placeholder is rewritten. substr(6) drops
  // "{dir}" and its slash: "{dir}/none.json" gives "none.json". With the slash kept, the path
  // would be absolute and replace the folder; a bare "{dir}" would make substr throw.
  auto arguments = GetParam().arguments;
  // "{dir}" stands for the test's scratch folder.
  for (auto& word : arguments)
    if (word.starts_with("{dir}")) word = (folder() / word.substr(6)).string();
  const auto& c = GetParam();
  const auto result = Run(arguments);
  EXPECT_EQ(result.status, c.status) << result.err;
  if (!c.golden.empty()) ExpectGolden(c.golden, result.out);
  // Without an expected error, standard error must be completely empty, not merely free of an
  // error line.
  if (c.errorHas.empty()) {
    EXPECT_EQ(result.err, "");
  } else {
    EXPECT_NE(result.err.find(c.errorHas), std::string::npos) << result.err;
    // One line that starts with the program's name.
    EXPECT_EQ(result.err.rfind("dorvane-cli: ", 0), 0u) << result.err;
    // The first newline must also be the last character. On empty text both sides wrap to npos and
    // agree, so the two checks above are what catch a missing message.
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
  }
}

// 6699 is 0x1A2B in decimal, and 4294967296 is 2^32, one more than a 32-bit id can hold. The
// restore of a missing file without --yes expects "cannot use", so the file is judged before the
// confirmation is.
const Case kCases[] = {
    // Wired commands.
    {{"list"}, 0, "list.txt", ""},
    {{"list", "--json"}, 0, "list.json", ""},
    {{"read", "--id", "0x1A2B"}, 0, "read_164.txt", ""},
    {{"read", "--id", "6699", "--json"}, 0, "read_164.json", ""},
    {{"read", "--id", "0x2c3d"}, 0, "read_152.txt", ""},
    {{"log"}, 0, "empty.txt", ""},
    {{"log", "--json"}, 0, "empty_array.json", ""},
    // Which meter.
    {{"read"}, 3, "", "several Dorvane meters answer (0x00001A2B, 0x00002C3D); choose one with --id"},
    {{"read", "--id", "0x12345678"}, 3, "", "no meter 0x12345678 answers"},
    {{"monitor", "--id", "0x80000009"}, 3, "", "is a \"k-Vane (18) 2.03\", not a Dorvane meter"},
    {{"reset-volume", "--yes"}, 3, "", "several Dorvane meters"},
    // Bad usage.
    {{}, 2, "", "--help"},
    {{"frobnicate"},
     2,
     "",
     "\"frobnicate\" is not a command; the commands are list, read, save, diff, restore,"},
    {{"read", "--id", "0x1A2G"}, 2, "", "--id \"0x1A2G\" is not a unique id"},
    {{"read", "--id", "-1"}, 2, "", "is not a unique id"},
    {{"read", "--id", "4294967296"}, 2, "", "is not a unique id"},
    {{"read", "--id", ""}, 2, "", "is not a unique id"},
    {{"monitor", "--interval", "0"}, 2, "", "--help"},
    {{"monitor", "--count", "0"}, 2, "", "--help"},
    {{"save", "--id", "0x1A2B"}, 2, "", "FILE"},
    {{"recover", "firmware.hex"}, 2, "", "--id"},
    {{"list", "--yes"}, 2, "", "--help"},
    {{"diff", "--id", "0x1A2B", "/nonexistent/settings.json"},
     2,
     "",
     "cannot use /nonexistent/settings.json"},
    {{"restore", "--id", "0x1A2B", "/nonexistent/settings.json", "--yes"}, 2, "", "cannot use"},
    {{"save", "--id", "0x1A2B", "/nonexistent/folder/settings.json"},
     1,
     "",
     "Nothing was changed on the meter"},
    {{"update", "--id", "0x1A2B", "/nonexistent/firmware.hex", "--yes"}, 2, "", "cannot read"},
    // A change without a terminal and without --yes is refused.
    {{"reset-volume", "--id", "0x1A2B"}, 2, "", "there is no terminal to confirm on; add --yes"},
    {{"factory-values", "--id", "0x1A2B"}, 2, "", "add --yes"},
    {{"restore", "--id", "0x1A2B", "{dir}/none.json"}, 2, "", "cannot use"},
    // Changes to a meter, confirmed with --yes.
    {{"reset-volume", "--id", "0x1A2B", "--yes"}, 0, "reset_volume.txt", ""},
    {{"factory-values", "--id", "0x2C3D", "--yes"}, 0, "factory_values.txt", ""},
    {{"save", "--id", "0x1A2B", "{dir}/settings.json"}, 0, "", ""},
};

// No name generator is given, so cases are named by their index, and inserting a row renumbers
// those after it.
INSTANTIATE_TEST_SUITE_P(Cli, CommandTable, ::testing::ValuesIn(kCases));

TEST_F(CliFixture, HelpGoesToStandardOutputWithTheExitStatusesAndExitsZero) {
  const auto all = Run({"--help"});
  EXPECT_EQ(all.status, 0);
  EXPECT_EQ(all.err, "");
  for (const char* word : {"list", "read", "save", "diff", "restore", "monitor", "reset-volume",
                           "factory-values", "update", "recover", "log", "Exit status"})
    EXPECT_NE(all.out.find(word), std::string::npos) << word;
  const auto restore = Run({"restore", "--help"});
  EXPECT_EQ(restore.status, 0);
  for (const char* option : {"--id", "--dry-run", "--with-serial", "--yes", "FILE"})
    EXPECT_NE(restore.out.find(option), std::string::npos) << option;
}

// The k-Vane stays plugged in, so this also shows that it doesn't count as a candidate.
TEST_F(CliFixture, OnlyOneMeterNeedsNoId) {
  service().unplug(kMeter152);
  const auto result = Run({"read", "--json"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("\"id\": 6699"), std::string::npos);
}

}  // namespace
}  // namespace cli::testing

namespace cli::testing {
namespace {

TEST_F(CliFixture, ProgressShowsOnATerminalOnlyAndNeverOnStandardOutput) {
  const auto piped = Run({"read", "--id", "0x1A2B"});
  // Run copies this flag into the environment it builds, so it must be set before the call.
  terminal = true;
  const auto shown = Run({"read", "--id", "0x1A2B"});
  EXPECT_EQ(piped.err, "");
  EXPECT_EQ(shown.err, "Reading the meter 0x00001A2B... done\n");
  EXPECT_EQ(shown.out, piped.out);
}

}  // namespace
}  // namespace cli::testing
