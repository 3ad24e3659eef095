// The update of several meters from the device list, end to end: two
// simulated meters ticked, the real fwloader and PICBOOT_M started once per
// meter by the window's worker, one meter unplugged in the middle of its
// programming. The table says which finished and how the other is finished;
// the list met again marks the cut one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <map>
#include <thread>

#include "app/fleet_update_window.h"
#include "app/frm_connect.h"
#include "app/qt_process_runner.h"
#include "app/session.h"
#include "platform/testing/scripted_prompter.h"
#include "platform/testing/test_clock.h"
#include "sim/dorvane_block.h"
#include "sim/service.h"
#include "tests/app/screen_fixture.h"
#include "tests/link/scratch_dir.h"

namespace {

using namespace std::chrono_literals;
namespace blk = sim::dorvane;

constexpr std::uint32_t kKept = 0x1A2B;
constexpr std::uint32_t kCut = 0x2C3D;

// Test time that moves by the pauses, with a sliver of real time under each
// so that the simulated meters can restart meanwhile.
class SteppingClock : public platform::fakes::TestClock {
 public:
  void pause(std::chrono::milliseconds duration) override {
    TestClock::pause(duration);
    std::this_thread::sleep_for(std::chrono::microseconds(duration) / 20);
  }
};

// The real programmer; `beforeRun` gets the meter's id (its USBID option)
// as the programmer starts on it from the update's worker.
class HookedRunner : public app::QtProcessRunner {
 public:
  platform::ProcessExit runFromWorker(const std::string& program, const std::vector<std::string>& arguments,
                                      std::chrono::milliseconds limit) override {
    const auto& options = arguments.back();
    const auto at = options.find("USBID=");
    if (beforeRun && at != std::string::npos)
      beforeRun(static_cast<std::uint32_t>(std::stol(options.substr(at + 6))));
    return QtProcessRunner::runFromWorker(program, arguments, limit);
  }
  std::function<void(std::uint32_t id)> beforeRun;
};

class DeviceListFleetUpdate : public ::testing::Test {
 protected:
  DeviceListFleetUpdate() : service_(Options(dir_.path())) {
    app::testing::TheApplication();
    for (const char* name : {"fwloader", "libPICBOOT_M.so", "fwloader.INI"})
      std::filesystem::copy_file(std::filesystem::path(DORVANE_OUT_DIR) / name, data_.path() / name);
    for (const auto id : {kKept, kCut}) {
      service_.addDevice(sim::DeviceSpec{id, 13, {1, 4, 4}, 23}, sim::Memory::withApplication());
      auto eeprom = service_.memory(id).eeprom;
      blk::putLong(eeprom, blk::kSerialNumber, static_cast<std::int32_t>(id) + 100000);
      service_.setEeprom(id, eeprom);
    }
    service_.start();
    clock_.setWallTime(1797400800);
  }

  static sim::ServiceOptions Options(const std::filesystem::path& dir) {
    sim::ServiceOptions options;
    options.directory = dir;
    options.timeLimit = 100ms;
    options.restartDelay = 50ms;
    return options;
  }

  std::filesystem::path Assemble() {
    const auto hex = data_.path() / "new firmware" / "dorvane 1.64.hex";
    std::filesystem::create_directories(hex.parent_path());
    const auto source = std::filesystem::path(DORVANE_SOURCE_DIR) / "tests/app/fixtures/firmware_164.asm";
    const std::string command =
        "gpasm -q -o '" + hex.string() + "' '" + source.string() + "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << "gpasm (gputils) is needed: tools/install-deps.sh";
    return hex;
  }

  QListWidgetItem* LineOf(app::frmConnect& list, std::uint32_t id) {
    for (int row = 0; row < list.Listeeline->count(); ++row)
      if (list.Listeeline->item(row)->data(Qt::UserRole).toUInt() == id) return list.Listeeline->item(row);
    return nullptr;
  }

  app::testing::DataFolder data_;
  ardv::testing::ScratchDeviceDir dir_;
  sim::Service service_;
  platform::fakes::ScriptedPrompter prompter_;
  SteppingClock clock_;
  HookedRunner runner_;
  meter::LoadedLinkLibrary link_{DORVANE_OUT_DIR};
  app::Session session_{app::Environment{prompter_, clock_, runner_, link_, data_.path()}};
};

TEST_F(DeviceListFleetUpdate, OneMeterUnpluggedInItsProgrammingFailsWithTheWayBackAndIsMarkedInTheList) {
  const auto hex = Assemble();
  app::frmConnect list(session_);
  list.show();
  list.Load();
  ASSERT_EQ(list.Listeeline->count(), 2);
  EXPECT_FALSE(list.UpdateFirmware->isEnabled()) << "nothing ticked yet";
  for (const auto id : {kKept, kCut}) {
    auto* line = LineOf(list, id);
    ASSERT_NE(line, nullptr);
    ASSERT_TRUE(line->flags() & Qt::ItemIsUserCheckable);
    line->setCheckState(Qt::Checked);
  }
  EXPECT_TRUE(list.UpdateFirmware->isEnabled());
  EXPECT_FALSE(session_.state.connected) << "a tick picks no meter";

  // The second meter loses its cable at the second row it is programmed with.
  runner_.beforeRun = [this](std::uint32_t id) {
    if (id == kCut) service_.setFault(kCut, {sim::FaultKind::UnplugAfter, 512});
  };
  prompter_.paths = {hex.string()};
  prompter_.answers = {platform::Answer::Yes};
  bool closeRefused = false, sawRunning = false, ended = false;
  std::map<std::uint32_t, QStringList> table;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* window = qobject_cast<app::FleetUpdateWindow*>(QApplication::activeModalWidget());
    if (window == nullptr) return;
    if (window->running() && !sawRunning) {
      sawRunning = true;
      // A half-done run is never left: the close is refused.
      window->close();
      closeRefused = window->isVisible();
      EXPECT_FALSE(window->CloseWindow->isEnabled());
    }
    if (window->running() || ended) return;
    ended = true;
    for (int row = 0; row < window->Meters->rowCount(); ++row) {
      QStringList cells;
      for (int column = 0; column < window->Meters->columnCount(); ++column)
        cells << window->Meters->item(row, column)->text();
      table[cells[0].toUInt(nullptr, 16)] = cells;
    }
    service_.plug(kCut);  // the cable is back
    for (int i = 0; i < 2000 && service_.state(kCut) != sim::DeviceState::Bootloader; ++i)
      std::this_thread::sleep_for(1ms);
    window->CloseWindow->click();
  });
  poll.start(5);
  list.UpdateFirmware->click();
  poll.stop();
  runner_.beforeRun = nullptr;

  // One HEX file question, one confirmation naming both meters.
  ASSERT_GE(prompter_.shown.size(), 1u);
  EXPECT_EQ(prompter_.shown[0].buttons, platform::Buttons::YesNo);
  for (const char* id : {"00001A2B", "00002C3D"})
    EXPECT_NE(prompter_.shown[0].text.find(id), std::string::npos) << prompter_.shown[0].text;
  EXPECT_EQ(prompter_.shown.size(), 1u) << "the table says the rest";
  EXPECT_TRUE(sawRunning);
  EXPECT_TRUE(closeRefused);
  ASSERT_TRUE(ended);

  using W = app::FleetUpdateWindow;
  ASSERT_EQ(table.size(), 2u);
  const auto& kept = table[kKept];
  EXPECT_EQ(kept[W::Serial], QString::number(kKept + 100000));
  EXPECT_EQ(kept[W::Result], "done") << kept.join(" | ").toStdString();
  EXPECT_EQ(kept[W::Settings], "kept");
  EXPECT_FALSE(kept[W::Backup].isEmpty());
  const auto& cut = table[kCut];
  EXPECT_EQ(cut[W::Serial], QString::number(kCut + 100000));
  EXPECT_EQ(cut[W::Result], "failed") << cut.join(" | ").toStdString();
  EXPECT_FALSE(cut[W::Backup].isEmpty());
  EXPECT_TRUE(
      cut[W::Message].contains("To finish the update, choose the meter 00002C3D again in the device list"))
      << cut[W::Message].toStdString();
  EXPECT_TRUE(cut[W::Message].contains("dorvane-cli update --id 00002C3D")) << cut[W::Message].toStdString();
  EXPECT_TRUE(cut[W::Message].contains(cut[W::Backup])) << "the way back names the backup";

  // The list, built again, marks the cut meter; the updated one runs 1.44's
  // successor as an ordinary line.
  auto* line = LineOf(list, kCut);
  ASSERT_NE(line, nullptr);
  EXPECT_TRUE(line->text().endsWith(QString::fromUtf8("\u2014 last update did not finish")))
      << line->text().toStdString();
  ASSERT_NE(LineOf(list, kKept), nullptr);
  EXPECT_FALSE(LineOf(list, kKept)->text().contains("did not finish"));
  EXPECT_TRUE(list.isVisible()) << "the list stays open for a pick";
}

}  // namespace
