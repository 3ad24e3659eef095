#pragma once
// dorvane-cli run in this process against the in-process simulator: the
// fleet of tools/run.sh (two meters, firmware 1.64 and 1.52, and a k-Vane), a
// copy of the shipped config.xml, a private state folder for the operations
// log, string streams for the console and a test clock, so that the monitor's
// waits cost nothing and the live values are the same at every run.
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "cli/run.h"
#include "platform/testing/scoped_variable.h"
#include "platform/testing/scratch_folder.h"
#include "platform/testing/test_clock.h"
#include "tests/meter/simulated_dorvane.h"

namespace cli::testing {

inline constexpr std::uint32_t kMeter164 = 0x1A2B;
inline constexpr std::uint32_t kMeter152 = 0x2C3D;
inline constexpr std::uint32_t kVane = 0x80000009;

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Test time; with `stepping`, half of each pause passes in real time too, so
// that a simulated meter (which takes a second to restart) can restart meanwhile.
// The update of many meters pauses it from several threads at once.
class CliClock : public platform::fakes::TestClock {
 public:
  std::chrono::milliseconds monotonic() const override {
    const std::lock_guard<std::mutex> guard(mutex_);
    return TestClock::monotonic();
  }
  std::time_t wallTime() const override {
    const std::lock_guard<std::mutex> guard(mutex_);
    return TestClock::wallTime();
  }
  void pause(std::chrono::milliseconds duration) override {
    {
      const std::lock_guard<std::mutex> guard(mutex_);
      TestClock::pause(duration);
    }
    if (stepping) std::this_thread::sleep_for(duration / 2);
    if (onPause) onPause(duration);
  }
  bool stepping = false;
  // Runs at the end of every pause: what happens to a meter meanwhile.
  std::function<void(std::chrono::milliseconds)> onPause;

 private:
  mutable std::mutex mutex_;
};

class CliFixture : public ::testing::Test {
 protected:
  CliFixture() {
    sim_.add(kMeter164, {1, 6, 4});
    sim_.add(kMeter152, {1, 5, 2});
    sim::DeviceSpec vane;
    vane.uniqueId = kVane;
    vane.productType = 18;
    vane.version = {2, 0, 3};
    sim_.service().addDevice(vane);
    std::filesystem::copy_file(std::filesystem::path(DORVANE_SOURCE_DIR) / "data/config.xml", configFile());
    clock.setWallTime(1797438000);  // 2026-12-16T16:20:00Z
  }

  // One whole command line, with `input` as what is typed on standard input.
  RunResult Run(const std::vector<std::string>& arguments, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out, err;
    Environment environment{{in, out, err, terminal, terminal},
                            sim_.link,
                            clock,
                            configFile(),
                            logFile(),
                            backupsFolder(),
                            DORVANE_OUT_DIR,
                            [this](bool on) { watched.push_back(on); },
                            [this] {
                              ++checks;
                              if (onCheck) onCheck(checks);
                              return interruptAt > 0 && checks >= interruptAt;
                            }};
    if (beforeProgram || afterProgram || beforeProgramOf)
      environment.runProgram = [this](const std::string& program,
                                      const std::vector<std::string>& programArguments) {
        if (beforeProgram) beforeProgram();
        if (beforeProgramOf) beforeProgramOf(ProgrammedId(programArguments.back()));
        auto exit = RunProgram(program, programArguments);
        if (afterProgram) afterProgram();
        return exit;
      };
    RunResult result;
    result.status = cli::Run(arguments, environment);
    result.out = out.str();
    result.err = err.str();
    return result;
  }

  // The meter a programmer's command line names (";USBID=<decimal>;").
  static std::uint32_t ProgrammedId(const std::string& line) {
    const auto at = line.find("USBID=");
    return at == std::string::npos ? 0 : static_cast<std::uint32_t>(std::stoul(line.substr(at + 6)));
  }

  std::filesystem::path configFile() const { return folder_.path() / "config.xml"; }
  std::filesystem::path logFile() const { return folder_.path() / "state/dorvane/operations.jsonl"; }
  std::filesystem::path backupsFolder() const { return folder_.path() / "data/dorvane/backups"; }
  const std::filesystem::path& folder() const { return folder_.path(); }
  sim::Service& service() { return sim_.service(); }
  // The frames written to (W) or the answers read from (R) a device.
  std::vector<std::string> transfers(std::uint32_t id, char direction) const {
    return sim_.transfers(id, direction);
  }
  meter::LinkLibrary& link() { return sim_.link; }

  bool terminal = false;  // standard input and error are a terminal
  // The run's checks of the Ctrl-C flag: a monitor checks before each sample
  // and before each 100 ms slice of its waits. Ctrl-C comes at check
  // `interruptAt` (0: never) and stays; `onCheck` runs at every check.
  int checks = 0;
  int interruptAt = 0;
  std::function<void(int check)> onCheck;
  std::vector<bool> watched;            // what the run asked of Ctrl-C
  std::function<void()> beforeProgram;  // runs just before the firmware programmer starts
  std::function<void()> afterProgram;   // runs once the firmware programmer has ended
  // Runs just before the firmware programmer starts on the meter it names;
  // with several meters at once, from their threads.
  std::function<void(std::uint32_t id)> beforeProgramOf;
  CliClock clock;

 private:
  platform::fakes::ScratchFolder folder_{"cli-test"};
  // The meters' locks of this test alone: tests running at the same time use
  // the same ids on their own simulators.
  platform::fakes::ScopedVariable runtime_{"XDG_RUNTIME_DIR", (folder_.path() / "runtime").string()};
  meter::testing::SimulatedDorvane sim_;
};

// The file's text; "" when it cannot be read.
inline std::string ReadText(const std::filesystem::path& file) {
  return platform::fakes::ReadAll(file);
}

}  // namespace cli::testing
