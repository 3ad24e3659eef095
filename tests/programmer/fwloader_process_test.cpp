// The fwloader program itself, in its batch mode, against a simulated meter
// served in this process: its exit status is 0 only after "Programming
// complete.". The program and its bootloader library run from a copy in a
// scratch folder, which its runs share as a build folder would be shared.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cstdio>
#include <optional>
#include <string>
#include <thread>

#include "hex_records.h"
#include "platform/testing/scoped_variable.h"
#include "platform/testing/scratch_folder.h"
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
constexpr std::uint32_t kOtherMeter = 0x00BADA55;
// Frames the meter takes before the erase: the bootload command, the
// identifier, three configuration reads and two configuration writes.
constexpr int kFramesBeforeErase = 7;

// An application whose code at 0x1000 counts up from `first`.
std::string Application(std::uint8_t first = 0) {
  return Data(0x0200, {0x10, 0xEF, 0x08, 0xF0}) + Data(0x1000, Bytes(16, first)) + End();
}

// A running fwloader, its error stream going to a file.
struct Child {
  pid_t pid = -1;
  std::filesystem::path errors;
};

class FwloaderProcess : public ::testing::Test {
 protected:
  FwloaderProcess() {
    for (const char* file : {"fwloader", "libPICBOOT_M.so"})
      fs::copy_file(fs::path(DORVANE_OUT_DIR) / file, folder_.Path() / file);
  }

  // Starts the program with `options` and ";batch", its error stream in
  // `errorsName`; `tmpdir` is its $TMPDIR when given.
  Child Start(const std::string& options, const std::string& errorsName,
              const std::optional<std::string>& tmpdir = std::nullopt) {
    const fs::path program = folder_.Path() / "fwloader";
    Child started{-1, folder_.Path() / errorsName};
    const std::string argument = options + ";batch";
    started.pid = fork();
    if (started.pid == 0) {
      const int fd = ::open(started.errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(fd, STDERR_FILENO);
      if (tmpdir) ::setenv("TMPDIR", tmpdir->c_str(), 1);
      ::execl(program.c_str(), program.c_str(), argument.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    return started;
  }

  // Its exit status (-1 when it did not exit), and in `messages` what it wrote
  // on its error stream.
  static int Wait(const Child& child, std::string& messages) {
    int status = 0;
    ::waitpid(child.pid, &status, 0);
    messages = ReadAll(child.errors);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  int Run(const std::string& options, std::string& messages,
          const std::optional<std::string>& tmpdir = std::nullopt) {
    return Wait(Start(options, "stderr.txt", tmpdir), messages);
  }

  // A meter running its factory firmware, in a service of its own.
  sim::Service& FreshMeter() {
    service_.reset();
    service_ = std::make_unique<sim::Service>(Options(dir_.path()));
    service_->addDevice(sim::DeviceSpec{kMeter, 13, {1, 6, 4}, 23}, sim::Memory::withApplication());
    service_->start();
    return *service_;
  }

  std::string Options(std::uint32_t meter = kMeter, const std::string& hex = "app.hex") const {
    return "device=dorvane;try_both;usbid=" + std::to_string(static_cast<std::int32_t>(meter)) +
           ";prg=" + (folder_.Path() / hex).string();
  }

  static sim::ServiceOptions Options(const fs::path& dir) {
    sim::ServiceOptions options;
    options.directory = dir;
    options.timeLimit = 30ms;
    options.restartDelay = 20ms;
    return options;
  }

  ardv::testing::ScratchDeviceDir dir_;
  // A lock folder of its own: the simulated meters of tests running beside
  // this one carry the same unique ids.
  platform::fakes::ScratchFolder runtime_{"dorvane-runtime"};
  platform::fakes::ScopedVariable runtimeVariable_{"XDG_RUNTIME_DIR", runtime_.path().string()};
  std::unique_ptr<sim::Service> service_;
  ProgrammerFolder folder_;
};

// The exit status tells the caller where the meter was left: 0 programmed, 1
// failed with the meter still running its firmware, 2 refused before anything
// was sent, 3 failed with the meter in its bootloader.
TEST_F(FwloaderProcess, TheExitStatusSaysWhereTheMeterWasLeft) {
  struct Case {
    const char* name;
    std::string hex;
    sim::Fault fault;
    std::string options;  // empty: this meter and app.hex
    int status;
    std::string message;
  };
  const Case cases[] = {
      {"a sound run", Application(), {}, "", kExitCompleted, "Programming complete."},
      {"no device id on the command line",
       Application(),
       {},
       "device=dorvane",
       kExitRefused,
       "USB device ID not supplied"},
      {"silent before the bootload command took effect",
       Application(),
       {sim::FaultKind::SilentAfter, 0},
       "",
       kExitFailed,
       "USB connection impossible"},
      {"no application in the file",
       Data(0x0200, {0x12, 0x34}) + End(),
       {},
       "",
       kExitInBootloader,
       "FLASH empty or corrupt"},
      {"unplugged during the erase",
       Application(),
       {sim::FaultKind::UnplugAfter, kFramesBeforeErase + 40},
       "",
       kExitInBootloader,
       "Erreur effacement"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    folder_.Write("app.hex", c.hex);
    FreshMeter().setFault(kMeter, c.fault);
    std::string messages;
    EXPECT_EQ(Run(c.options.empty() ? Options() : c.options, messages), c.status) << messages;
    EXPECT_NE(messages.find(c.message), std::string::npos) << messages;
    if (c.status != kExitCompleted) {
      EXPECT_EQ(messages.find("Programming complete."), std::string::npos) << messages;
    }
    std::this_thread::sleep_for(50ms);
    const sim::DeviceState state = service_->state(kMeter);
    EXPECT_EQ(state == sim::DeviceState::Firmware, c.status != kExitInBootloader)
        << "the meter runs its firmware after every end but a failure in its bootloader";
    if (c.status == kExitFailed || c.status == kExitRefused) {
      EXPECT_EQ(service_->memory(kMeter).flash, sim::Memory::withApplication().flash)
          << "the flash was touched";
    }
  }
}

TEST_F(FwloaderProcess, HelpListsEveryExitStatus) {
  const std::string command = (folder_.Path() / "fwloader").string() + " --help";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string help;
  char chunk[256];
  while (const std::size_t n = std::fread(chunk, 1, sizeof chunk, pipe)) help.append(chunk, n);
  EXPECT_EQ(WEXITSTATUS(::pclose(pipe)), 0);
  EXPECT_NE(help.find("Exit status:"), std::string::npos) << help;
  for (const int status : {kExitCompleted, kExitFailed, kExitRefused, kExitInBootloader})
    EXPECT_NE(help.find("\n    " + std::to_string(status) + "  "), std::string::npos) << status << help;
}

TEST_F(FwloaderProcess, ARefusedCommandLineExitsTwo) {
  std::string messages;
  EXPECT_EQ(Run("device=dorvane", messages), kExitRefused);
  EXPECT_NE(messages.find("USB device ID not supplied"), std::string::npos) << messages;
}

// Two updates started at once from one writable program folder, each with
// its own meter and HEX file: each meter ends with its own image. Region files
// shared through the program folder would give one meter the other's rows.
TEST_F(FwloaderProcess, TwoRunsAtOnceFromOneFolderEachProgramTheirOwnMeter) {
  FreshMeter();
  service_->addDevice(sim::DeviceSpec{kOtherMeter, 13, {1, 6, 4}, 23}, sim::Memory::withApplication());
  folder_.Write("first.hex", Application(0x10));
  folder_.Write("second.hex", Application(0xA0));
  const Child first = Start(Options(kMeter, "first.hex"), "first.txt");
  const Child second = Start(Options(kOtherMeter, "second.hex"), "second.txt");
  std::string firstMessages, secondMessages;
  EXPECT_EQ(Wait(first, firstMessages), kExitCompleted) << firstMessages;
  EXPECT_EQ(Wait(second, secondMessages), kExitCompleted) << secondMessages;
  const auto code = [&](std::uint32_t meter) {
    const auto flash = service_->memory(meter).flash;
    return std::vector<std::uint8_t>(flash.begin() + 0x1000, flash.begin() + 0x1010);
  };
  EXPECT_EQ(code(kMeter), Bytes(16, 0x10));
  EXPECT_EQ(code(kOtherMeter), Bytes(16, 0xA0));
  // Nothing is left beside the program: the region files went with their runs.
  for (const char* name : {"PROGMEM.TXT", "EEDATA.TXT", "USERID.TXT", "CONFIG.TXT"})
    EXPECT_FALSE(fs::exists(folder_.Path() / name)) << name;
}

// $TMPDIR naming a file: the run is refused with exit status 2 and one
// message, before anything is sent to the meter.
TEST_F(FwloaderProcess, AnUnusableTemporaryFolderExitsTwo) {
  FreshMeter();
  folder_.Write("app.hex", Application());
  const auto notAFolder = folder_.Write("not-a-folder", "x");
  std::string messages;
  EXPECT_EQ(Run(Options(), messages, notAFolder.string()), kExitRefused) << messages;
  EXPECT_NE(messages.find("No private folder for the region files can be made in " + notAFolder.string()),
            std::string::npos)
      << messages;
  EXPECT_EQ(service_->state(kMeter), sim::DeviceState::Firmware) << "the meter was left alone";
}

}  // namespace
}  // namespace programmer
