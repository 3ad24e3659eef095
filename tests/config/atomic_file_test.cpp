#include "config/atomic_file.h"

#include <gtest/gtest.h>

#include "tests/config/temp_folder.h"

namespace config {
namespace {

using testing::ReadAll;
using testing::TempFolder;

TEST(AtomicFileTest, ReplacesTheWholeFile) {
  TempFolder folder;
  const auto target = folder.Write("config.xml", std::string(10000, 'x'));
  ASSERT_TRUE(WriteFileAtomically(target, "short"));
  EXPECT_EQ(ReadAll(target), "short");
  EXPECT_FALSE(std::filesystem::exists(TemporaryBeside(target)));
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
  EXPECT_FALSE(std::filesystem::exists(TemporaryBeside(occupied)));
}

TEST(AtomicFileTest, StoppedBeforeTheRenameKeepsTheOldFile) {
  TempFolder folder;
  const auto target = folder.Write("config.xml", "old");
  EXPECT_FALSE(WriteFileAtomically(target, "new", [&] {
    EXPECT_EQ(ReadAll(TemporaryBeside(target)), "new");
    return false;
  }));
  EXPECT_EQ(ReadAll(target), "old");
  EXPECT_FALSE(std::filesystem::exists(TemporaryBeside(target)));
}

}  // namespace
}  // namespace config
