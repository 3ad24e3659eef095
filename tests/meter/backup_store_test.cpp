// The backup store: where backups go, their order, and a backup that cannot
// be written.
#include "meter/backup_store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "platform/testing/scratch_folder.h"
#include "tests/meter/settings_blocks.h"

namespace {

using meter::testing::FactoryBlock;
namespace op = meter::backup_operation;

constexpr std::uint32_t kMeter = 0x1A2B;
constexpr std::time_t kNoon = 1797436800;  // 2026-12-16T16:00:00Z

meter::SettingsSnapshot Snapshot(std::time_t when, std::uint32_t id = kMeter) {
  return meter::MakeSnapshot(FactoryBlock(1, 0x64), id, 13, when);
}

class BackupStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* old = std::getenv("XDG_DATA_HOME")) saved_ = old;
    ::setenv("XDG_DATA_HOME", scratch_.path().c_str(), 1);
  }
  void TearDown() override {
    if (saved_) ::setenv("XDG_DATA_HOME", saved_->c_str(), 1);
    else ::unsetenv("XDG_DATA_HOME");
  }
  std::vector<std::string> Names(const meter::BackupStore& store) const {
    std::vector<std::string> names;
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
  EXPECT_EQ(saved.path, scratch_.path() / "dorvane/backups/00001A2B/20261216T160000Z-write-parameters.json");
  const auto load = meter::ReadSettingsFile(saved.path);
  ASSERT_TRUE(load.snapshot) << load.error;
  EXPECT_EQ(load.snapshot->block, Snapshot(kNoon).block);
}

TEST_F(BackupStoreTest, ListsOldestFirstAndNeverReplacesABackup) {
  const meter::BackupStore store;
  ASSERT_TRUE(store.save(Snapshot(kNoon + 60), op::kRestore).ok());
  ASSERT_TRUE(store.save(Snapshot(kNoon), op::kFirmwareUpdate).ok());
  ASSERT_TRUE(store.save(Snapshot(kNoon), op::kFirmwareUpdate).ok());
  ASSERT_TRUE(store.save(Snapshot(kNoon), op::kFactoryValues).ok());
  ASSERT_TRUE(store.save(Snapshot(kNoon, 0x99), op::kRestore).ok());
  // Neither a file being written nor a stranger's file is a backup.
  std::ofstream(store.folderOf(kMeter) / "20261216T170000Z-restore.json.tmp") << "{";
  std::ofstream(store.folderOf(kMeter) / "notes.json") << "{}";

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
  std::ofstream(store.folderOf(kMeter)) << "in the way";
  const auto saved = store.save(Snapshot(kNoon), op::kWriteParameters);
  EXPECT_FALSE(saved.ok());
  EXPECT_TRUE(saved.path.empty());
  EXPECT_NE(saved.error.find(store.folderOf(kMeter).string()), std::string::npos) << saved.error;
  EXPECT_EQ(platform::fakes::ReadAll(store.folderOf(kMeter)), "in the way");
}

TEST_F(BackupStoreTest, RefusesAnOperationNameThatIsNotOne) {
  const meter::BackupStore store;
  for (const char* name : {"", "../escape", "write parameters", "Write", "-x"}) {
    const auto saved = store.save(Snapshot(kNoon), name);
    EXPECT_FALSE(saved.ok()) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(store.root()));
}

TEST(BackupStoreWithoutHome, SaysWhereItCannotKeepBackups) {
  const meter::BackupStore store{std::filesystem::path("relative/backups")};
  const auto saved = store.save(Snapshot(kNoon), op::kRestore);
  EXPECT_FALSE(saved.ok());
  EXPECT_NE(saved.error.find("no home folder"), std::string::npos) << saved.error;
}

}  // namespace
