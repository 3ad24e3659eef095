// The operations log: appended one line at a time, read back newest first,
// damaged lines skipped and counted, the folder made private.
#include "meter/operations_log.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>

#include <gtest/gtest.h>

#include "meter/parameter_block.h"
#include "meter/parameter_map.h"
#include "platform/testing/scratch_folder.h"
#include "platform/testing/two_programs.h"

namespace {

using platform::fakes::ReadAll;

// Exercises the operations log on a real file in a scratch folder: entries are appended as JSON
// lines, then checked both as raw text and through Read. This helper builds a complete entry, and
// gives it a reason only when the operation failed. Append and Read report trouble as an error
// string, empty on success, so the tests compare it with "". Other tests cover the default path,
// the start of an entry from a parameter block, and the timestamp.
meter::OperationEntry Entry(std::uint32_t id, const char* operation, bool done = true) {
  meter::OperationEntry entry;
  entry.time = "2026-12-16T16:20:00Z";
  entry.program = "dorvane-cli";
  entry.operation = operation;
  entry.uniqueId = id;
  entry.serialNumber = -1;
  entry.firmwareBefore = "1.52";
  entry.firmwareAfter = "1.64";
  entry.done = done;
  if (!done) entry.reason = "the meter stopped answering";
  entry.changes = {{"IIR Filter", "350", "400"}};
  entry.backupFile = "/home/t/.local/share/dorvane/backups/00001A2B/x.json";
  return entry;
}

class OperationsLog : public ::testing::Test {
 protected:
  // Neither "state" nor "dorvane" exists at first, so the first Append has to create them.
  std::filesystem::path file() const { return folder_.path() / "state" / "dorvane" / "operations.jsonl"; }

 private:
  platform::fakes::ScratchFolder folder_{"operations-log"};

 protected:
  // Declared after folder_ because its initializer calls file(), which reads folder_; members are
  // built in declaration order.
  meter::OperationsLog log{file()};
};

TEST_F(OperationsLog, AppendsOneLinePerEntryAndReadsThemBackNewestFirst) {
  ASSERT_EQ(log.Append(Entry(0x1A2B, meter::operation::kRestore)), "");
  ASSERT_EQ(log.Append(Entry(0x2C3D, meter::operation::kUpdate, false)), "");
  ASSERT_EQ(log.Append(Entry(0x1A2B, meter::operation::kResetVolume)), "");
  const std::string text = ReadAll(file());
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
  // The exact text pins the key names and their order, which existing logs depend on. The id is
  // written in decimal (0x1A2B is 6699), and an entry that is done has no "reason" key.
  EXPECT_EQ(
      text.substr(0, text.find('\n')),
      R"({"time":"2026-12-16T16:20:00Z","program":"dorvane-cli","operation":"restore","id":6699,"serial":-1,)"
      R"("firmware_before":"1.52","firmware_after":"1.64","result":"done","changes":[{"name":"IIR Filter",)"
      R"("before":"350","after":"400"}],"backup":"/home/t/.local/share/dorvane/backups/00001A2B/x.json"})");

  // Appended as restore, update, reset-volume, so index 0 is the reset and index 2 the restore.
  const auto all = log.Read();
  ASSERT_EQ(all.entries.size(), 3u);
  EXPECT_EQ(all.entries[0].operation, "reset-volume");
  EXPECT_EQ(all.entries[1].reason, "the meter stopped answering");
  EXPECT_FALSE(all.entries[1].done);
  EXPECT_EQ(all.entries[2].changes.at(0).after, "400");
  EXPECT_EQ(all.entries[2].serialNumber, -1);

  // An id filters the entries to that meter and keeps the newest-first order; the update of 0x2C3D
  // drops out.
  const auto one = log.Read(0x1A2B);
  ASSERT_EQ(one.entries.size(), 2u);
  EXPECT_EQ(one.entries[0].operation, "reset-volume");
  EXPECT_EQ(one.entries[1].operation, "restore");
  EXPECT_TRUE(one.damagedLines.empty());
}

TEST_F(OperationsLog, MakesAPrivateFolderAndAPrivateFile) {
  ASSERT_EQ(log.Append(Entry(1, meter::operation::kFactoryValues)), "");
  struct stat info {};
  ASSERT_EQ(::stat(file().parent_path().c_str(), &info), 0);
  // The mask drops the file type bits that st_mode also carries, leaving the permissions.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat(file().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(OperationsLog, SkipsDamagedLinesWithTheirNumbersAndNeverRewritesThem) {
  ASSERT_EQ(log.Append(Entry(1, meter::operation::kRestore)), "");
  {
    // The inner scope closes the stream, so its lines are on disk before the next Append.
    std::ofstream out(file(), std::ios::app);
    out << "{\"time\": \"2026-12\n";                                                         // cut short
    out << R"({"time":"t","program":"p","operation":"o","id":-4,"result":"done"})" << '\n';  // wrong id
    out << R"({"time":"t","program":"p","operation":"o","id":4,"result":"maybe"})" << '\n';  // wrong result
    out << "\n";  // blank: not damage
  }
  ASSERT_EQ(log.Append(Entry(2, meter::operation::kRestore)), "");
  // Taken after the last Append, so any difference found below would come from Read itself.
  const std::string before = ReadAll(file());
  const auto reading = log.Read();
  ASSERT_EQ(reading.entries.size(), 2u);
  EXPECT_EQ(reading.entries[0].uniqueId, 2u);
  EXPECT_EQ(reading.damagedLines, (std::vector<int>{2, 3, 4}));
  EXPECT_EQ(ReadAll(file()), before);
}

TEST_F(OperationsLog, AnEntryAfterALineCutShortStartsOnALineOfItsOwn) {
  ASSERT_EQ(log.Append(Entry(1, meter::operation::kRestore)), "");
  // The temporary stream is closed at the end of the statement, which leaves the file ending
  // without a newline.
  std::ofstream(file(), std::ios::app) << R"({"time":"2026-12-16T)";  // a write that stopped part way
  ASSERT_EQ(log.Append(Entry(2, meter::operation::kUpdate)), "");
  const auto reading = log.Read();
  ASSERT_EQ(reading.entries.size(), 2u);
  EXPECT_EQ(reading.entries[0].operation, "update");
  EXPECT_EQ(reading.damagedLines, (std::vector<int>{2}));
}

TEST_F(OperationsLog, AMissingLogHoldsNothingAndAFolderInItsPlaceCannotBeRead) {
  const auto empty = log.Read();
  EXPECT_TRUE(empty.entries.empty());
  // A log that does not exist yet is a normal state, not an error.
  EXPECT_EQ(empty.error, "");
  // Creates a directory under the log file's own name, so that opening it as a file must fail.
  std::filesystem::create_directories(file());
  EXPECT_NE(log.Read().error, "");
  EXPECT_NE(log.Append(Entry(1, meter::operation::kRestore)), "");
}

// Two programs appending at the same time, 500 entries each: 1000 whole
// lines, none cut or glued to another.
TEST_F(OperationsLog, TwoProcessesAppendingAtOnceKeepEveryLineWhole) {
  constexpr int kEach = 500;
  // The callback gets 0 or 1, which becomes unique id 1 or 2. It returns 0 only if all its 500
  // appends succeeded, and Wait turns that into the result checked below.
  platform::fakes::TwoPrograms programs([this](int c) {
    int appended = 0;
    for (int i = 0; i < kEach; ++i) {
      auto entry = Entry(static_cast<std::uint32_t>(c + 1), meter::operation::kWriteParameters);
      // Long enough that a torn write would show.
      entry.changes.assign(20, {"IIR Filter", std::to_string(i), std::string(100, c == 0 ? 'a' : 'b')});
      if (log.Append(entry).empty()) ++appended;
    }
    return appended == kEach ? 0 : 1;
  });
  ASSERT_TRUE(programs.started());
  programs.Go();
  EXPECT_TRUE(programs.Wait()) << "an append failed";
  const std::string text = ReadAll(file());
  // The newline count alone would miss two lines mixed together, so the parsed entries are counted
  // as well, in total and per id.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2 * kEach);
  const auto reading = log.Read();
  EXPECT_TRUE(reading.damagedLines.empty());
  EXPECT_EQ(reading.entries.size(), 2u * kEach);
  EXPECT_EQ(log.Read(1).entries.size(), static_cast<std::size_t>(kEach));
  EXPECT_EQ(log.Read(2).entries.size(), static_cast<std::size_t>(kEach));
}

// Bytes that are not UTF-8 (a message text from a config.xml saved in
// Latin-1) come after the change was made: the entry is logged all the same,
// each such byte as U+FFFD, and never throws.
TEST_F(OperationsLog, TextThatIsNotUtf8IsLoggedNotThrown) {
  auto entry = Entry(1, meter::operation::kWriteParameters, false);
  // The literal is split because c is a hex digit: in one piece, \xE9c would be read as a single
  // escape.
  entry.reason =
      "Dorvane d\xE9"
      "connect\xE9";
  // C3 opens a two-byte UTF-8 sequence that never gets its second byte, which tests a cut at the
  // very end of a text.
  entry.changes = {{"Table Comment", "caf\xC3", "ok"}};
  // Starts as a non-empty text so that the check for "" cannot pass unless Append really returned.
  std::string error = "not run";
  EXPECT_NO_THROW(error = log.Append(entry));
  EXPECT_EQ(error, "");
  const auto reading = log.Read();
  ASSERT_EQ(reading.entries.size(), 1u);
  EXPECT_EQ(reading.entries[0].reason, "Dorvane d\uFFFDconnect\uFFFD");
  EXPECT_EQ(reading.entries[0].changes.at(0).before, "caf\uFFFD");
}

// Without a home folder the log has no place: it is refused with a clear
// error, and never written into the folder the program runs in.
TEST(OperationsLogWithoutHome, IsRefusedNeverPutInTheCurrentFolder) {
  platform::fakes::ScratchFolder folder("operations-log-cwd");
  // The current folder belongs to the whole process, so it is put back before the results are
  // checked.
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(folder.path());
  // A bare file name would resolve to the scratch folder just entered; the log must refuse such a
  // relative path in both Append and Read.
  const meter::OperationsLog log{std::filesystem::path("operations.jsonl")};
  const auto error = log.Append(Entry(1, meter::operation::kRestore));
  const auto reading = log.Read();
  const bool madeHere = std::filesystem::exists(folder.path() / "operations.jsonl");
  std::filesystem::current_path(previous);
  EXPECT_NE(error.find("no home folder"), std::string::npos) << error;
  EXPECT_NE(reading.error.find("no home folder"), std::string::npos) << reading.error;
  EXPECT_FALSE(madeHere);
  // An empty path is refused in the same way.
  EXPECT_TRUE(meter::OperationsLog({}).Append(Entry(1, meter::operation::kRestore)).find("no home folder") !=
              std::string::npos);
}

TEST(OperationsLogPath, FollowsXdgStateHomeOnlyWhenItIsAnAbsolutePath) {
  const char* home = getenv("HOME");
  const std::string savedHome = home ? home : "";
  setenv("HOME", "/home/tech", 1);
  setenv("XDG_STATE_HOME", "/var/tmp/state", 1);
  EXPECT_EQ(meter::DefaultOperationsLogPath(), "/var/tmp/state/dorvane/operations.jsonl");
  // The XDG rules call a relative path invalid, so it counts as unset and the path falls back to
  // .local/state under HOME.
  setenv("XDG_STATE_HOME", "relative/state", 1);
  EXPECT_EQ(meter::DefaultOperationsLogPath(), "/home/tech/.local/state/dorvane/operations.jsonl");
  unsetenv("XDG_STATE_HOME");
  EXPECT_EQ(meter::DefaultOperationsLogPath(), "/home/tech/.local/state/dorvane/operations.jsonl");
  setenv("HOME", savedHome.c_str(), 1);
}

TEST(OperationsLogEntry, BegunFromTheBlockAsReadBeforeTheChange) {
  meter::ParameterBlock block;
  block.ParamsLus[meter::pm::kVersionMajor] = 1;
  // The minor version is shown by its hex digits: 0x52 gives "52", not 82.
  block.ParamsLus[meter::pm::kVersionMinor] = 0x52;
  block.ParamsLus[meter::pm::kSerialNumber] = 0xFE;  // -2, little-endian
  // Fills the three upper bytes with FF, so the four bytes FE FF FF FF read as the signed number
  // -2.
  for (int i = 1; i < 4; ++i) block.ParamsLus[meter::pm::kSerialNumber + i] = 0xFF;
  const auto entry =
      meter::BeginEntry(meter::program::kDorvaneCli, meter::operation::kUpdate, 0x1A2B, &block, 1797438000);
  EXPECT_EQ(entry.time, "2026-12-16T16:20:00Z");
  EXPECT_EQ(entry.serialNumber, -2);
  EXPECT_EQ(entry.firmwareBefore, "1.52");
  // An entry begins as not done, so an operation that breaks off is not recorded as a success.
  EXPECT_FALSE(entry.done);
  const auto unread = meter::BeginEntry(meter::program::kDorvane, meter::operation::kRecover, 7, nullptr, 0);
  // Without a block the serial number is an empty optional, which stays distinct from a stored -1.
  EXPECT_FALSE(unread.serialNumber);
  EXPECT_EQ(unread.firmwareBefore, "");
}

TEST(OperationsLogTime, IsUtcInIso8601) {
  // 2026 begins at 1767225600; the remaining 30212400 seconds are 349 days and 58800 seconds,
  // which is 16 December at 16:20.
  EXPECT_EQ(meter::UtcTimestamp(1797438000), "2026-12-16T16:20:00Z");
}

}  // namespace
