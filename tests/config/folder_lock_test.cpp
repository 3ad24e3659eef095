// The folder lock between two holders: the second waits for the first. Run
// on Linux and, built for Windows, under Wine.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "config/folder_lock.h"
#include "tests/config/temp_folder.h"

namespace config {
namespace {

using namespace std::chrono_literals;

TEST(FolderLock, ASecondHolderWaitsUntilTheFirstLetsGo) {
  testing::TempFolder folder;
  std::atomic<bool> secondHolds{false};
  std::thread second;
  {
    const FolderLock first(folder.Path());
    ASSERT_TRUE(first.held());
    second = std::thread([&] {
      const FolderLock lock(folder.Path());
      secondHolds = lock.held();
    });
    // Long enough for the second to have taken a lock that did not exclude it.
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(secondHolds);
  }
  second.join();
  EXPECT_TRUE(secondHolds);
  // Taken again at once once both have let go.
  EXPECT_TRUE(FolderLock(folder.Path()).held());
}

TEST(FolderLock, AFolderThatIsNotThereIsNotLockedAndDoesNotWait) {
  testing::TempFolder folder;
  EXPECT_FALSE(FolderLock(folder.Path() / "missing").held());
}

}  // namespace
}  // namespace config
