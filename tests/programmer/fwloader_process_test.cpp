// The fwloader program itself, in its batch mode, against a simulated meter
// served in this process: its exit status is 0 only after "Programming
// complete.". The program and its bootloader library run from a copy in a
// scratch folder, where it writes its region files.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <string>
#include <thread>

#include "hex_records.h"
#include "programmer/core/batch.h"
#include "sim/service.h"
#include "test_support.h"
#include "tests/link/scratch_dir.h"

namespace programmer {
namespace {

using namespace std::chrono_literals;
using namespace programmer::testing;
namespace fs = std::filesystem;

constexpr std::uint32_t kMeter = 0x00C0FFEE;
// Frames the meter takes before the erase: the bootload command, the
// identifier, three configuration reads and two configuration writes.
constexpr int kFramesBeforeErase = 7;

std::string Application() { return Data(0x0200, {0x10, 0xEF, 0x08, 0xF0}) + Data(0x1000, Bytes(16)) + End(); }

class FwloaderProcess : public ::testing::Test {
 protected:
  FwloaderProcess() {
    for (const char* file : {"fwloader", "libPICBOOT_M.so"})
      fs::copy_file(fs::path(DORVANE_OUT_DIR) / file, folder_.Path() / file);
  }

  // Runs the program with `options` and ";batch"; its exit status, and what
  // it wrote on its error stream in `messages`.
  int Run(const std::string& options, std::string& messages) {
    const fs::path program = folder_.Path() / "fwloader";
    const fs::path errors = folder_.Path() / "stderr.txt";
    const std::string argument = options + ";batch";
    const pid_t child = fork();
    if (child == 0) {
      const int fd = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(fd, STDERR_FILENO);
      ::execl(program.c_str(), program.c_str(), argument.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    messages = folder_.Read("stderr.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // A meter running its factory firmware, in a service of its own.
  sim::Service& FreshMeter() {
    service_.reset();
    service_ = std::make_unique<sim::Service>(Options(dir_.path()));
    service_->addDevice(sim::DeviceSpec{kMeter, 13, {1, 6, 4}, 23}, sim::Memory::withApplication());
    service_->start();
    return *service_;
  }

  std::string Options() const {
    return "device=dorvane;try_both;usbid=" + std::to_string(static_cast<std::int32_t>(kMeter)) +
           ";prg=" + (folder_.Path() / "app.hex").string();
  }

  static sim::ServiceOptions Options(const fs::path& dir) {
    sim::ServiceOptions options;
    options.directory = dir;
    options.timeLimit = 30ms;
    options.restartDelay = 20ms;
    return options;
  }

  ardv::testing::ScratchDeviceDir dir_;
  std::unique_ptr<sim::Service> service_;
  ProgrammerFolder folder_;
};

TEST_F(FwloaderProcess, ExitsZeroOnlyAfterProgrammingComplete) {
  struct Case {
    const char* name;
    std::string hex;
    sim::Fault fault;
    int status;
    std::string message;
  };
  const Case cases[] = {
      {"a sound run", Application(), {}, kExitCompleted, "Programming complete."},
      {"no application in the file", Data(0x0200, {0x12, 0x34}) + End(), {}, kExitFailed, "FLASH empty or corrupt"},
      {"unplugged during the erase", Application(), {sim::FaultKind::UnplugAfter, kFramesBeforeErase + 40},
       kExitFailed, "Erreur effacement"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    folder_.Write("app.hex", c.hex);
    FreshMeter().setFault(kMeter, c.fault);
    std::string messages;
    EXPECT_EQ(Run(Options(), messages), c.status) << messages;
    EXPECT_NE(messages.find(c.message), std::string::npos) << messages;
    if (c.status != kExitCompleted) {
      EXPECT_EQ(messages.find("Programming complete."), std::string::npos) << messages;
    }
    std::this_thread::sleep_for(50ms);
    const sim::DeviceState state = service_->state(kMeter);
    EXPECT_EQ(state == sim::DeviceState::Firmware, c.status == kExitCompleted)
        << "only a complete run lets the meter leave its bootloader";
  }
}

TEST_F(FwloaderProcess, ARefusedCommandLineExitsTwo) {
  std::string messages;
  EXPECT_EQ(Run("device=dorvane", messages), kExitRefused);
  EXPECT_NE(messages.find("USB device ID not supplied"), std::string::npos) << messages;
}

}  // namespace
}  // namespace programmer
