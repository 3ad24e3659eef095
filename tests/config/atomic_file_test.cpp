/*
 * Checks two ways of putting a complete file in place: WriteFileAtomically replaces a target,
 * while CreateFileAtomically takes a name that is still free. Each test works in its own temporary
 * folder and compares the target's bytes, its mode or the call's result; many also look for
 * leftover temporary files. Failures are provoked for real, by a missing folder, a folder in the
 * target's place, a file size limit or a hook that stops the rename. The last test lets two
 * processes compete for the same names.
 */
#include "config/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/testing/file_size_limit.h"
#include "platform/testing/two_programs.h"
#include "tests/config/temp_folder.h"

namespace config {
namespace {

using platform::fakes::FileSizeLimit;
using testing::ReadAll;
using testing::TempFolder;

// Returns 0 when stat fails, so a missing file cannot pass for one with the expected mode.
unsigned ModeOf(const std::filesystem::path& file) {
  struct stat info {};
  return ::stat(file.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
}

TEST(AtomicFileTest, ReplacesTheWholeFile) {
  TempFolder folder;
  // Much longer than the new text, so old bytes left behind would show.
  const auto target = folder.Write("config.xml", std::string(10000, 'x'));
  ASSERT_TRUE(WriteFileAtomically(target, "short"));
  EXPECT_EQ(ReadAll(target), "short");
  EXPECT_TRUE(TemporaryFilesOf(target).empty());
}

TEST(AtomicFileTest, FailureLeavesNothingBehind) {
  TempFolder folder;
  const auto nowhere = folder.Path() / "no such folder" / "config.xml";
  EXPECT_FALSE(WriteFileAtomically(nowhere, "data"));
  EXPECT_FALSE(std::filesystem::exists(nowhere.parent_path()));

  // A folder in the target's place cannot be replaced by a file.
  const auto occupied = folder.Path() / "occupied";
  std::filesystem::create_directory(occupied);
  EXPECT_FALSE(WriteFileAtomically(occupied, "data"));
  EXPECT_TRUE(std::filesystem::is_directory(occupied));
  EXPECT_TRUE(TemporaryFilesOf(occupied).empty());
}

TEST(AtomicFileTest, AFullDiskKeepsTheOldFileAndSaysWhy) {
  TempFolder folder;
  const auto target = folder.Write("config.xml", "old");
  // Cleared so that the EFBIG checked below must come from this write; the cleanup after the
  // failure must not overwrite it.
  errno = 0;
  bool written = true;
  {
    const FileSizeLimit full(100);
    written = WriteFileAtomically(target, std::string(1000, 'n'));
  }
  EXPECT_FALSE(written);
  EXPECT_EQ(errno, EFBIG);
  EXPECT_EQ(ReadAll(target), "old");
  EXPECT_TRUE(TemporaryFilesOf(target).empty());
}

TEST(AtomicFileTest, StoppedBeforeTheRenameKeepsTheOldFile) {
  TempFolder folder;
  const auto target = folder.Write("config.xml", "old");
  EXPECT_FALSE(WriteFileAtomically(target, "new", [&] {
    const auto temporaries = TemporaryFilesOf(target);
    EXPECT_EQ(temporaries.size(), 1u);
    // The lambda returns a value, so ASSERT cannot be used here; this check prevents indexing an
    // empty list.
    if (!temporaries.empty()) {
      EXPECT_EQ(ReadAll(temporaries[0]), "new");
    }
    return false;
  }));
  EXPECT_EQ(ReadAll(target), "old");
  EXPECT_TRUE(TemporaryFilesOf(target).empty());
}

// A temporary file that a crashed program left, even one of the name a
// fixed scheme would pick, neither stops a write nor is taken for its own.
TEST(AtomicFileTest, ALeftoverTemporaryFileIsLeftAlone) {
  TempFolder folder;
  const auto target = folder.Write("config.xml", "old");
  const auto leftover = folder.Write("config.xml.tmp", "half a file");
  ASSERT_TRUE(WriteFileAtomically(target, "new"));
  EXPECT_EQ(ReadAll(target), "new");
  EXPECT_EQ(ReadAll(leftover), "half a file");
}

TEST(AtomicFileTest, TheModeIsTheCallersAndPrivateFilesStayPrivate) {
  TempFolder folder;
  // The mask belongs to the whole process. Fixing it makes the expected 0644 independent of the
  // caller's shell, and no ASSERT stands before it is put back, so no early return can leave it
  // changed.
  const mode_t mask = ::umask(022);
  const auto shared = folder.Path() / "shared.csv";
  const auto own = folder.Path() / "own.json";
  EXPECT_TRUE(WriteFileAtomically(shared, "x"));
  EXPECT_TRUE(WriteFileAtomically(own, "x", {}, kPrivateFileMode));
  EXPECT_EQ(CreateFileAtomically(folder.Path() / "backup.json", "x", kPrivateFileMode), Creation::Created);
  ::umask(mask);
  EXPECT_EQ(ModeOf(shared), 0644u);
  EXPECT_EQ(ModeOf(own), 0600u);
  EXPECT_EQ(ModeOf(folder.Path() / "backup.json"), 0600u);
}

TEST(AtomicFileTest, CreationNeverReplacesAFile) {
  TempFolder folder;
  const auto target = folder.Path() / "backup.json";
  EXPECT_EQ(CreateFileAtomically(target, "first"), Creation::Created);
  EXPECT_EQ(CreateFileAtomically(target, "second"), Creation::Exists);
  EXPECT_EQ(ReadAll(target), "first");
  EXPECT_TRUE(TemporaryFilesOf(target).empty());
  EXPECT_EQ(CreateFileAtomically(folder.Path() / "missing" / "backup.json", "x"), Creation::Failed);
}

// Two processes creating the same names at the same moment: every name is
// created once, by one of them, and holds that one's bytes whole.
TEST(AtomicFileTest, TwoProcessesCreatingOneNameEachGetItOrHearItIsTaken) {
  TempFolder folder;
  // Must stay below 256, because an exit status carries 8 bits and the counts are returned that
  // way.
  constexpr int kNames = 100;
  const auto name = [&](int i) { return folder.Path() / ("backup-" + std::to_string(i) + ".json"); };
  // Each program's exit status is the number of names it created.
  platform::fakes::TwoPrograms programs([&](int c) {
    int created = 0;
    for (int i = 0; i < kNames; ++i) {
      // Program 0 writes only 'a' and program 1 only 'b', so a mixture of both in one file can be
      // recognised.
      const std::string bytes(4096, static_cast<char>('a' + c));
      if (CreateFileAtomically(name(i), bytes) == Creation::Created) ++created;
    }
    return created;
  });
  ASSERT_TRUE(programs.started());
  programs.Go();
  programs.Wait();
  ASSERT_GE(programs.status(0), 0);
  ASSERT_GE(programs.status(1), 0);
  const int createdInAll = programs.status(0) + programs.status(1);
  // With 63 and 37 the sum is 100; more would mean a name was given twice, fewer that one was
  // lost.
  EXPECT_EQ(createdInAll, kNames);
  for (int i = 0; i < kNames; ++i) {
    const auto bytes = ReadAll(name(i));
    ASSERT_EQ(bytes.size(), 4096u) << i;
    EXPECT_EQ(bytes.find_first_not_of(bytes[0]), std::string::npos) << i;
    EXPECT_TRUE(TemporaryFilesOf(name(i)).empty());
  }
}

}  // namespace
}  // namespace config
