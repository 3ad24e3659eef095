// The backup store: where backups go, their order, and a backup that cannot
// be written.
#include "meter/backup_store.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <set>

#include "config/atomic_file.h"
#include "platform/testing/scratch_folder.h"
#include "platform/testing/two_programs.h"
#include "tests/meter/settings_blocks.h"

namespace {

using meter::testing::FactoryBlock;
namespace op = meter::backup_operation;

constexpr std::uint32_t kMeter = 0x1A2B;
constexpr std::time_t kNoon = 1797436800;  // 2026-12-16T16:00:00Z

// The tests rely on equal arguments giving equal blocks: one compares a block read from disk with
// that of a second call.
meter::SettingsSnapshot Snapshot(std::time_t when, std::uint32_t id = kMeter) {
  return meter::MakeSnapshot(FactoryBlock(1, 0x64), id, 13, when);
}

class BackupStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The old value is copied into a string, because the setenv that follows may invalidate the
    // pointer getenv returned.
    if (const char* old = std::getenv("XDG_DATA_HOME")) saved_ = old;
    ::setenv("XDG_DATA_HOME", scratch_.path().c_str(), 1);
  }
  void TearDown() override {
    // The optional keeps "was not set" apart from "was empty", so the environment is put back
    // exactly as it was found.
    if (saved_)
      ::setenv("XDG_DATA_HOME", saved_->c_str(), 1);
    else
      ::unsetenv("XDG_DATA_HOME");
  }
  std::vector<std::string> Names(const meter::BackupStore& store) const {
    std::vector<std::string> names;
    // The names keep the order in which the store lists them, so comparing the vectors checks the
    // sorting as well.
    for (const auto& entry : store.list(kMeter)) names.push_back(entry.path.filename().string());
    return names;
  }

  platform::fakes::ScratchFolder scratch_{"dorvane-backups"};
  std::optional<std::string> saved_;
};

TEST_F(BackupStoreTest, SavesUnderTheDataHomeByMeterAndTime) {
  const meter::BackupStore store;
  EXPECT_EQ(store.root(), scratch_.path() / "dorvane" / "backups");
  const auto saved = store.save(Snapshot(kNoon), op::kWriteParameters);
  ASSERT_TRUE(saved.ok()) << saved.error;
  // The folder is the id as eight upper-case hex digits, 0x1A2B giving 00001A2B, and the file name
  // is the UTC second followed by the operation.
  EXPECT_EQ(saved.path, scratch_.path() / "dorvane/backups/00001A2B/20261216T160000Z-write-parameters.json");
  const auto load = meter::ReadSettingsFile(saved.path);
  ASSERT_TRUE(load.snapshot) << load.error;
  EXPECT_EQ(load.snapshot->block, Snapshot(kNoon).block);
}

TEST_F(BackupStoreTest, ListsOldestFirstAndNeverReplacesABackup) {
  const meter::BackupStore store;
  // The later backup is saved first, so a list in order of saving would fail.
  ASSERT_TRUE(store.save(Snapshot(kNoon + 60), op::kRestore).ok());
  ASSERT_TRUE(store.save(Snapshot(kNoon), op::kFirmwareUpdate).ok());
  ASSERT_TRUE(store.save(Snapshot(kNoon), op::kFirmwareUpdate).ok());
  ASSERT_TRUE(store.save(Snapshot(kNoon), op::kFactoryValues).ok());
  // Another meter's backup goes to another folder and must not show up in the list below.
  ASSERT_TRUE(store.save(Snapshot(kNoon, 0x99), op::kRestore).ok());
  // Neither a file being written nor a stranger's file is a backup.
  std::ofstream(store.folderOf(kMeter) / "20261216T170000Z-restore.json.tmp") << "{";
  std::ofstream(store.folderOf(kMeter) / "notes.json") << "{}";

  // The number counts the backups of one second whatever their operation, so factory-values gets 3
  // although it is the first of its kind. It also decides the order: sorted by name,
  // factory-values-3 would come before both firmware-update files.
  EXPECT_EQ(Names(store), (std::vector<std::string>{
                              "20261216T160000Z-firmware-update.json",
                              "20261216T160000Z-firmware-update-2.json",
                              "20261216T160000Z-factory-values-3.json",
                              "20261216T160100Z-restore.json",
                          }));
  const auto newest = store.newest(kMeter);
  ASSERT_TRUE(newest);
  EXPECT_EQ(newest->time, "20261216T160100Z");
  EXPECT_EQ(newest->operation, "restore");
  EXPECT_EQ(store.list(kMeter)[2].operation, "factory-values");
  EXPECT_FALSE(store.newest(0x4242));
}

TEST_F(BackupStoreTest, ABackupThatCannotBeWrittenIsAnErrorAndLeavesNoFile) {
  const meter::BackupStore store;
  // A file where the meter's folder should be.
  std::filesystem::create_directories(store.root());
  // A plain file at this path makes creating the folder fail even for root, whom missing
  // permissions would not stop.
  std::ofstream(store.folderOf(kMeter)) << "in the way";
  const auto saved = store.save(Snapshot(kNoon), op::kWriteParameters);
  EXPECT_FALSE(saved.ok());
  EXPECT_TRUE(saved.path.empty());
  EXPECT_NE(saved.error.find(store.folderOf(kMeter).string()), std::string::npos) << saved.error;
  // The failed save must neither remove nor overwrite what stood in its way.
  EXPECT_EQ(platform::fakes::ReadAll(store.folderOf(kMeter)), "in the way");
}

TEST_F(BackupStoreTest, RefusesAnOperationNameThatIsNotOne) {
  const meter::BackupStore store;
  // The operation becomes part of a file name, so a path, a space, an upper-case letter, a leading
  // dash and an empty text are all refused.
  for (const char* name : {"", "../escape", "write parameters", "Write", "-x"}) {
    const auto saved = store.save(Snapshot(kNoon), name);
    EXPECT_FALSE(saved.ok()) << name;
  }
  // Not even the root folder exists, so the name is checked before anything is created.
  EXPECT_FALSE(std::filesystem::exists(store.root()));
}

TEST(BackupStoreWithoutHome, SaysWhereItCannotKeepBackups) {
  // A relative root would depend on the directory the program was started in, so the store treats
  // it as having no home folder.
  const meter::BackupStore store{std::filesystem::path("relative/backups")};
  const auto saved = store.save(Snapshot(kNoon), op::kRestore);
  EXPECT_FALSE(saved.ok());
  EXPECT_NE(saved.error.find("no home folder"), std::string::npos) << saved.error;
}

// A name with a number no store gives (too long for an int, or past the
// largest) is a stranger's file: listed as nothing, and counting goes on.
TEST_F(BackupStoreTest, ANameWithAHugeNumberIsNoBackupAndStopsNothing) {
  const meter::BackupStore store;
  std::filesystem::create_directories(store.folderOf(kMeter));
  // The first number has 20 digits and fits no int; the second is the largest 32-bit int, where
  // counting one further would overflow.
  for (const char* name :
       {"20261216T160000Z-restore-99999999999999999999.json", "20261216T160000Z-restore-2147483647.json"})
    std::ofstream(store.folderOf(kMeter) / name) << "{}";
  EXPECT_TRUE(Names(store).empty());
  const auto saved = store.save(Snapshot(kNoon), op::kRestore);
  ASSERT_TRUE(saved.ok()) << saved.error;
  // The new backup gets the plain name without a number, so neither stranger was counted for that
  // second.
  EXPECT_EQ(Names(store), std::vector<std::string>{"20261216T160000Z-restore.json"});
}

// Backups hold a meter's settings: the user's own, as the operations log is.
// The new name is flushed to the disk with its folder before save returns.
TEST_F(BackupStoreTest, ABackupIsPrivateAndItsFolderFlushed) {
  // Being static, the list can be used by the lambda without a capture. It also outlives the test,
  // so it is cleared first in case the test is run again in the same process.
  static std::vector<std::filesystem::path> flushed;
  flushed.clear();
  config::WatchFolderFlushes([](const std::filesystem::path& folder) { flushed.push_back(folder); });
  // Under a mask of 022 a file created with 0666 would end up as 0644, so the 0600 expected below
  // must come from the store and not from a strict mask of whoever runs the test. The mask belongs
  // to the whole process and is put back before an assertion can leave the test.
  const mode_t mask = ::umask(022);
  const meter::BackupStore store;
  const auto saved = store.save(Snapshot(kNoon), op::kWriteParameters);
  ::umask(mask);
  config::WatchFolderFlushes(nullptr);
  ASSERT_TRUE(saved.ok()) << saved.error;
  struct stat info {};
  ASSERT_EQ(::stat(saved.path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(flushed, std::vector<std::filesystem::path>{store.folderOf(kMeter)});
}

// Two programs making backups of one meter in the same second: every backup
// is kept, each under its own number of that second, and each file is whole.
TEST_F(BackupStoreTest, TwoProcessesInTheSameSecondKeepEveryBackup) {
  constexpr int kEach = 25;
  platform::fakes::TwoPrograms programs([](int c) {
    // Each program makes its own store, so the two share nothing but the folder on disk.
    const meter::BackupStore store;
    int saved = 0;
    for (int i = 0; i < kEach; ++i)
      if (store.save(Snapshot(kNoon), c == 0 ? op::kRestore : op::kWriteParameters).ok()) ++saved;
    // A program tells its outcome through this value alone, 0 only if all 25 saves succeeded.
    return saved == kEach ? 0 : 1;
  });
  ASSERT_TRUE(programs.started());
  programs.Go();
  EXPECT_TRUE(programs.Wait()) << "a save failed";
  const meter::BackupStore store;
  const auto entries = store.list(kMeter);
  ASSERT_EQ(entries.size(), 2u * kEach);
  std::set<int> numbers;
  for (const auto& entry : entries) {
    const auto load = meter::ReadSettingsFile(entry.path);
    EXPECT_TRUE(load.snapshot) << load.error;
    const auto stem = entry.path.stem().string();
    // The part after the last dash is the number if it is all digits: "...-write-parameters-7"
    // gives 7, while "...-restore" gives "restore", which has no number and counts as 1.
    const auto last = stem.substr(stem.find_last_of('-') + 1);
    numbers.insert(last.find_first_not_of("0123456789") == std::string::npos ? std::stoi(last) : 1);
  }
  // The numbers of the second, 1 (no number) to 50, each once.
  EXPECT_EQ(numbers.size(), 2u * kEach);
  EXPECT_EQ(*numbers.rbegin(), 2 * kEach);
}

}  // namespace
