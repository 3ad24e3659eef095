// The meter lock: one holder per meter, its name and process id in the file,
// a second taker told who holds it, the lock gone with a killed holder, the
// private fallback folder, and the ownership a started program inherits.
#include "platform/meter_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/testing/scoped_variable.h"
#include "platform/testing/scratch_folder.h"

namespace {

using platform::MeterLock;
using platform::fakes::ScopedVariable;
using platform::fakes::ScratchFolder;

constexpr std::uint32_t kMeter = 0x1A2B;

std::string Content(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class MeterLockTest : public ::testing::Test {
 protected:
  ScratchFolder scratch_{"meter-lock"};
  ScopedVariable runtime_{"XDG_RUNTIME_DIR", scratch_.path().string()};
  ScopedVariable owner_{platform::kMeterOwnerVariable, std::nullopt};
};

// A child process that takes the lock, says so through a pipe and waits to
// be killed. Nothing in this test program runs threads, so fork is safe.
class Holder {
 public:
  explicit Holder(std::uint32_t id) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      const auto lock = MeterLock::Take(id, "holder-test");
      const char state = lock.held() ? 'H' : 'N';
      if (write(fds[1], &state, 1) != 1) _exit(2);
      for (;;) pause();
    }
    close(fds[1]);
    char state = 0;
    held_ = read(fds[0], &state, 1) == 1 && state == 'H';
    close(fds[0]);
  }
  ~Holder() { Kill(); }
  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  bool held() const { return held_; }
  long pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  bool held_ = false;
};

TEST_F(MeterLockTest, TheHolderWritesItsNameAndProcessIntoTheMetersFile) {
  const auto lock = MeterLock::Take(kMeter, "dorvane-cli");
  ASSERT_TRUE(lock.held()) << lock.error();
  const auto file = scratch_.path() / "dorvane" / "meter-00001A2B.lock";
  EXPECT_EQ(platform::MeterLockFile(platform::MeterLockFolder(), kMeter), file);
  EXPECT_EQ(Content(file), "dorvane-cli " + std::to_string(getpid()) + "\n");
  struct stat st {};
  ASSERT_EQ(stat(file.parent_path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // This process's own device list still talks to its meter.
  EXPECT_FALSE(platform::MeterInUse(kMeter).has_value());
  EXPECT_EQ(platform::MeterOwnerEntry(), "DORVANE_METER_OWNER=00001A2B");
}

TEST_F(MeterLockTest, ASecondTakerLearnsTheHolderUntilTheLockIsReleased) {
  auto first = MeterLock::Take(kMeter, "dorvane");
  ASSERT_TRUE(first.held());
  const auto second = MeterLock::Take(kMeter, "dorvane-cli");
  EXPECT_EQ(second.state(), MeterLock::State::InUse);
  EXPECT_EQ(platform::Describe(second.holder()), "dorvane (process " + std::to_string(getpid()) + ")");
  // Another meter is another lock.
  EXPECT_TRUE(MeterLock::Take(kMeter + 1, "dorvane-cli").held());

  first.Release();
  EXPECT_EQ(platform::MeterOwnerEntry(), "");
  EXPECT_TRUE(MeterLock::Take(kMeter, "dorvane-cli").held());
  // Moving a lock keeps it held once.
  auto moved = MeterLock::Take(kMeter, "dorvane");
  MeterLock target = std::move(moved);
  EXPECT_TRUE(target.held());
  EXPECT_FALSE(moved.held());  // NOLINT(bugprone-use-after-move): a moved lock is free
  EXPECT_EQ(MeterLock::Take(kMeter, "dorvane-cli").state(), MeterLock::State::InUse);
}

TEST_F(MeterLockTest, AKilledHoldersLockIsFreeAtOnce) {
  Holder holder(kMeter);
  ASSERT_TRUE(holder.held());
  const auto inUse = platform::MeterInUse(kMeter);
  ASSERT_TRUE(inUse.has_value());
  EXPECT_EQ(inUse->program, "holder-test");
  EXPECT_EQ(inUse->processId, holder.pid());
  const auto refused = MeterLock::Take(kMeter, "dorvane-cli");
  EXPECT_EQ(refused.state(), MeterLock::State::InUse);
  EXPECT_EQ(refused.holder().processId, holder.pid());

  holder.Kill();  // kill -9: no chance to let go
  EXPECT_FALSE(platform::MeterInUse(kMeter).has_value());
  EXPECT_TRUE(MeterLock::Take(kMeter, "dorvane-cli").held());
}

TEST_F(MeterLockTest, WithoutARuntimeFolderTheLocksGoToAPrivateFolderInTheTemporaryFolder) {
  ScopedVariable noRuntime{"XDG_RUNTIME_DIR", std::nullopt};
  ScopedVariable temp{"TMPDIR", scratch_.path().string()};
  const auto expected = scratch_.path() / ("dorvane-" + std::to_string(getuid()));
  EXPECT_EQ(platform::MeterLockFolder(), expected);
  EXPECT_TRUE(MeterLock::Take(kMeter, "dorvane").held());
  EXPECT_TRUE(std::filesystem::exists(expected / "meter-00001A2B.lock"));

  // A folder others may write into (or a link put in its place) is not used.
  std::filesystem::permissions(expected, std::filesystem::perms::group_write,
                               std::filesystem::perm_options::add);
  std::string error;
  EXPECT_TRUE(platform::MeterLockFolder(&error).empty());
  EXPECT_NE(error.find("not a folder of this user's alone"), std::string::npos) << error;
  const auto failed = MeterLock::Take(kMeter + 1, "dorvane");
  EXPECT_EQ(failed.state(), MeterLock::State::Failed);
  EXPECT_FALSE(failed.error().empty());
}

// The started program's check, in a child: true only when the variable names
// the meter and the lock is held by the parent.
bool ChildSeesOwnership(std::uint32_t id) {
  const pid_t child = fork();
  if (child == 0) _exit(platform::OwnedByCaller(id) ? 0 : 1);
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(MeterLockTest, AStartedProgramRunsUnderItsCallersLockOnlyWhenTheCallerHoldsIt) {
  EXPECT_FALSE(ChildSeesOwnership(kMeter)) << "no variable";
  {
    ScopedVariable named{platform::kMeterOwnerVariable, "00001A2B"};
    EXPECT_FALSE(ChildSeesOwnership(kMeter)) << "named, but the lock is free";
    const auto lock = MeterLock::Take(kMeter, "dorvane-cli");
    ASSERT_TRUE(lock.held());
    EXPECT_TRUE(ChildSeesOwnership(kMeter));
    EXPECT_FALSE(ChildSeesOwnership(kMeter + 1)) << "another meter";
  }
  // Held by a process that is not the parent.
  Holder other(kMeter);
  ASSERT_TRUE(other.held());
  ScopedVariable named{platform::kMeterOwnerVariable, "00001A2B"};
  EXPECT_FALSE(ChildSeesOwnership(kMeter));
}

}  // namespace
