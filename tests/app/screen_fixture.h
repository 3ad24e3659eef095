#pragma once
// What a screen test starts from: a QApplication on the offscreen platform,
// the shipped config.xml and valve tables copied into a private folder (the
// lookups write config.xml), the in-process simulated meters reached through
// the real link library, scripted message boxes, the test clock and a
// recording process runner. The maintenance screen is built and its start-up
// (steps 1 to 14) has run.
#include <stdlib.h>
#include <QApplication>

#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>

#include "app/main_screen.h"
#include "app/session.h"
#include "platform/testing/recording_runner.h"
#include "platform/testing/scoped_variable.h"
#include "platform/testing/scratch_folder.h"
#include "platform/testing/scripted_prompter.h"
#include "platform/testing/test_clock.h"
#include "tests/link/simulated_devices.h"

// QString in the failure messages of GoogleTest.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace app::testing {

// One QApplication for the whole test program.
inline QApplication& TheApplication() {
  static int argc = 1;
  static char name[] = "dorvane-tests";
  static char* argv[] = {name, nullptr};
  static QApplication* application = new QApplication(argc, argv);
  return *application;
}

// A copy of the shipped data files, removed afterwards.
class DataFolder {
 public:
  DataFolder() {
    for (const char* name : {"config.xml", "Table US.xml", "Table EU.xml"}) {
      std::filesystem::copy_file(std::filesystem::path(DORVANE_SOURCE_DIR) / "data" / name, path() / name);
    }
  }
  const std::filesystem::path& path() const { return folder_.path(); }
  // The backups the program made, under the scratch data home.
  std::filesystem::path backups() const { return path() / "home" / "share" / "dorvane" / "backups"; }
  std::filesystem::path operationsLog() const {
    return path() / "home" / "state" / "dorvane" / "operations.jsonl";
  }
  // A HEX file that passes the check before programming (an application
  // that starts at 0x0200 with a GOTO), at `relative` in this folder.
  std::string HexFile(const std::string& relative = "app.hex") const {
    const auto file = path() / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << ":0402000000EF00F01B\n:00000001FF\n";
    return file.string();
  }

 private:
  platform::fakes::ScratchFolder folder_{"dorvane-app"};
  // Backups and the operations log go to the scratch folder, never the real home.
  platform::fakes::ScopedVariable dataHome_{"XDG_DATA_HOME", (folder_.path() / "home" / "share").string()};
  platform::fakes::ScopedVariable stateHome_{"XDG_STATE_HOME", (folder_.path() / "home" / "state").string()};
  // The meters' locks of this test alone.
  platform::fakes::ScopedVariable runtime_{"XDG_RUNTIME_DIR", (folder_.path() / "runtime").string()};
};

class ScreenTest {
 public:
  ScreenTest() { TheApplication(); }

  // Builds the maintenance screen and runs its start-up preparation.
  MainScreen& Screen() {
    if (!screen_) {
      screen_ = std::make_unique<MainScreen>(session);
      screen_->Form_Load();
      session.state.OnLoad = false;
    }
    return *screen_;
  }
  // The texts of the message boxes shown so far.
  std::vector<std::string> Shown() const {
    std::vector<std::string> texts;
    for (const auto& message : prompter.shown) texts.push_back(message.text);
    return texts;
  }

  DataFolder data;
  ardv::testing::SimulatedDevices sim;
  platform::fakes::ScriptedPrompter prompter;
  platform::fakes::TestClock clock;
  platform::fakes::RecordingRunner runner;
  Session session{Environment{prompter, clock, runner, sim.link, data.path()}};

 private:
  std::unique_ptr<MainScreen> screen_;
};

}  // namespace app::testing
