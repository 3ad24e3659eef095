// The update of several meters from the device list, end to end: simulated
// meters ticked, the real fwloader and PICBOOT_M started once per meter by the
// window's worker. One meter unplugged in the middle of its programming, or
// cut while its settings are written back, or held by another program: the
// table says which finished and how the other is finished; the list met
// again marks the cut one, and finishes it.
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
#include "app/main_screen.h"
#include "app/qt_process_runner.h"
#include "app/session.h"
#include "meter/update_engine.h"
#include "meter/update_journal.h"
#include "platform/testing/scripted_prompter.h"
#include "platform/testing/stepping_clock.h"
#include "platform/testing/test_clock.h"
#include "sim/dorvane_block.h"
#include "sim/service.h"
#include "tests/app/assembled_firmware.h"
#include "tests/app/screen_fixture.h"
#include "tests/link/scratch_dir.h"
#include "tests/link/trace_transfers.h"
#include "tests/platform/lock_holder.h"

namespace {

using namespace std::chrono_literals;
namespace blk = sim::dorvane;

constexpr std::uint32_t kKept = 0x1A2B;
constexpr std::uint32_t kCut = 0x2C3D;

using platform::fakes::SteppingClock;

// The real programmer; `beforeRun` and `afterRun` get the meter's id (its
// USBID option) as the programmer starts on it from the update's worker, and
// once it has ended.
class HookedRunner : public app::QtProcessRunner {
 public:
  platform::ProcessExit runFromWorker(const std::string& program, const std::vector<std::string>& arguments,
                                      std::chrono::milliseconds limit) override {
    const auto& options = arguments.back();
    const auto at = options.find("USBID=");
    const auto id =
        at == std::string::npos ? 0u : static_cast<std::uint32_t>(std::stol(options.substr(at + 6)));
    if (beforeRun) beforeRun(id);
    auto exit = QtProcessRunner::runFromWorker(program, arguments, limit);
    if (afterRun) afterRun(id);
    return exit;
  }
  std::function<void(std::uint32_t id)> beforeRun;
  std::function<void(std::uint32_t id)> afterRun;
};

using Table = std::map<std::uint32_t, QStringList>;

// The window's table as it stands: each meter's row of cells, by its id.
Table TableOf(const app::FleetUpdateWindow& window) {
  Table table;
  for (int row = 0; row < window.Meters->rowCount(); ++row) {
    QStringList cells;
    for (int column = 0; column < window.Meters->columnCount(); ++column)
      cells << window.Meters->item(row, column)->text();
    table[cells[0].toUInt(nullptr, 16)] = cells;
  }
  return table;
}

class DeviceListFleetUpdate : public ::testing::Test {
 protected:
  DeviceListFleetUpdate() : service_(Options(dir_.path())) {
    app::testing::TheApplication();
    for (const char* name : {"fwloader", "libPICBOOT_M.so", "fwloader.INI"})
      std::filesystem::copy_file(std::filesystem::path(DORVANE_OUT_DIR) / name, data_.path() / name);
    for (const auto id : {kKept, kCut}) AddMeter(id);
    service_.start();
    clock_.setWallTime(1797400800);
  }

  static sim::ServiceOptions Options(const std::filesystem::path& dir) {
    sim::ServiceOptions options;
    options.directory = dir;
    options.timeLimit = 100ms;
    options.restartDelay = 50ms;
    options.keepTrace = true;
    return options;
  }

  // A Dorvane running firmware 1.44, its serial number made of its id.
  void AddMeter(std::uint32_t id) {
    service_.addDevice(sim::DeviceSpec{id, 13, {1, 4, 4}, 23}, sim::Memory::withApplication());
    auto eeprom = service_.memory(id).eeprom;
    blk::putLong(eeprom, blk::kSerialNumber, static_cast<std::int32_t>(id) + 100000);
    service_.setEeprom(id, eeprom);
  }

  // The frames written to meter `id` so far.
  std::size_t Frames(std::uint32_t id) const {
    return ardv::testing::TraceTransfers(service_.trace(), id, 'W').size();
  }

  std::filesystem::path Assemble() {
    return app::testing::AssembleFirmware164(data_.path() / "new firmware" / "dorvane 1.64.hex");
  }

  QListWidgetItem* LineOf(app::frmConnect& list, std::uint32_t id) {
    for (int row = 0; row < list.Listeeline->count(); ++row)
      if (list.Listeeline->item(row)->data(Qt::UserRole).toUInt() == id) return list.Listeeline->item(row);
    return nullptr;
  }

  // The list built, and the lines of `ids` ticked.
  void LoadAndTick(app::frmConnect& list, std::initializer_list<std::uint32_t> ids) {
    list.show();
    list.Load();
    for (const auto id : ids) {
      auto* line = LineOf(list, id);
      ASSERT_NE(line, nullptr) << id;
      ASSERT_TRUE(line->flags() & Qt::ItemIsUserCheckable);
      line->setCheckState(Qt::Checked);
    }
  }

  // "Update Firmware..." with `hex` chosen and the run confirmed; the window
  // is looked at every few milliseconds: `running` while the run goes,
  // `ended` once it is over. The table the run left, by meter, once the
  // window is closed.
  Table UpdateTicked(app::frmConnect& list, const std::filesystem::path& hex,
                     const std::function<void(app::FleetUpdateWindow&)>& running,
                     const std::function<void(app::FleetUpdateWindow&)>& ended = {}) {
    prompter_.paths = {hex.string()};
    prompter_.answers = {platform::Answer::Yes};
    Table table;
    bool over = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* window = qobject_cast<app::FleetUpdateWindow*>(QApplication::activeModalWidget());
      if (window == nullptr || over) return;
      if (window->running()) {
        if (running) running(*window);
        return;
      }
      over = true;
      table = TableOf(*window);
      if (ended) ended(*window);
      window->CloseWindow->click();
    });
    poll.start(5);
    list.UpdateFirmware->click();
    poll.stop();
    EXPECT_TRUE(over) << "the window never ended its run";
    return table;
  }

  std::filesystem::path JournalOf(std::uint32_t id) const {
    return meter::JournalFileOf(session_.records(), id);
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
    table = TableOf(*window);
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

// Ticked while it was free, then taken by another program before the run:
// the meter is left alone, its row names the holder as the command line's
// table does, and the other meter is updated.
TEST_F(DeviceListFleetUpdate, AMeterHeldByAnotherProgramIsLeftAloneAndTheOtherIsUpdated) {
  const auto hex = Assemble();
  app::frmConnect list(session_);
  LoadAndTick(list, {kKept, kCut});
  platform::testing::LockHolderProcess holder(METER_LOCK_HOLDER, kCut, "dorvane-cli");
  ASSERT_TRUE(holder.held());
  const auto eeprom = service_.memory(kCut).eeprom;
  const auto framesBefore = Frames(kCut);
  std::size_t framesAfter = 0;
  const auto table =
      UpdateTicked(list, hex, {}, [&](app::FleetUpdateWindow&) { framesAfter = Frames(kCut); });

  using W = app::FleetUpdateWindow;
  ASSERT_EQ(table.size(), 2u);
  const auto& held = table.at(kCut);
  EXPECT_EQ(held[W::Result], "failed");
  EXPECT_EQ(held[W::Message].toStdString(),
            "in use by dorvane-cli (process " + std::to_string(holder.pid()) + "); nothing was sent to it");
  EXPECT_TRUE(held[W::Backup].isEmpty());
  EXPECT_EQ(framesAfter, framesBefore) << "a request reached the held meter";
  EXPECT_EQ(service_.memory(kCut).eeprom, eeprom);
  EXPECT_EQ(service_.state(kCut), sim::DeviceState::Firmware);
  EXPECT_FALSE(std::filesystem::exists(JournalOf(kCut)));
  EXPECT_EQ(table.at(kKept)[W::Result], "done") << table.at(kKept).join(" | ").toStdString();
  EXPECT_EQ(table.at(kKept)[W::Settings], "kept");
  // The list built again shows the holder too.
  ASSERT_NE(LineOf(list, kCut), nullptr);
  EXPECT_TRUE(LineOf(list, kCut)->text().contains("in use by dorvane-cli"))
      << LineOf(list, kCut)->text().toStdString();
}

// The power goes while the meter's settings are written back after its
// programming: its row fails with the way back, its journal stays
// unfinished at the step before, and the list marks it and finishes it.
TEST_F(DeviceListFleetUpdate, APowerCutInTheWriteBackIsMarkedInTheListAndFinishedFromThere) {
  // As at start-up: finishing takes the new firmware's defaults from the
  // maintenance screen.
  app::MainScreen screen(session_);
  screen.Form_Load();
  session_.state.OnLoad = false;
  const auto hex = Assemble();
  app::frmConnect list(session_);
  LoadAndTick(list, {kKept, kCut});
  const auto before = service_.memory(kCut).eeprom;
  // The meter runs its new firmware; no frame goes to it before the write-back.
  // The cut comes with its 21st write.
  runner_.afterRun = [this](std::uint32_t id) {
    if (id == kCut) service_.setFault(kCut, {sim::FaultKind::UnplugAfter, 20});
  };
  const auto table = UpdateTicked(list, hex, {}, [this](app::FleetUpdateWindow&) {
    service_.plug(kCut);  // the power is back
    for (int i = 0; i < 2000 && service_.state(kCut) != sim::DeviceState::Firmware; ++i)
      std::this_thread::sleep_for(1ms);
  });
  runner_.afterRun = nullptr;

  using W = app::FleetUpdateWindow;
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table.at(kKept)[W::Result], "done") << table.at(kKept).join(" | ").toStdString();
  const auto& cut = table.at(kCut);
  EXPECT_EQ(cut[W::Result], "failed") << cut.join(" | ").toStdString();
  EXPECT_TRUE(cut[W::Message].startsWith("writing the settings back")) << cut[W::Message].toStdString();
  EXPECT_TRUE(
      cut[W::Message].contains("To finish the update, choose the meter 00002C3D again in the device list"))
      << cut[W::Message].toStdString();
  EXPECT_TRUE(cut[W::Message].contains(cut[W::Backup])) << "the way back names the backup";
  const auto journal = meter::ReadJournal(JournalOf(kCut)).journal;
  ASSERT_TRUE(journal);
  EXPECT_FALSE(journal->finished);
  EXPECT_EQ(journal->step, meter::UpdateStep::Defaults) << "the write-back never completed";
  EXPECT_NE(service_.memory(kCut).eeprom, before) << "the cut came after some settings were written";

  auto* line = LineOf(list, kCut);
  ASSERT_NE(line, nullptr);
  EXPECT_TRUE(line->text().endsWith(QString::fromUtf8("\u2014 last update did not finish")))
      << line->text().toStdString();

  // Picked in the list, the meter is offered its update's end; Yes finishes
  // it with the settings from before.
  prompter_.shown.clear();
  prompter_.answers = {platform::Answer::Yes};
  list.Listeeline->setCurrentItem(line);
  list.Listeeline_Click();
  ASSERT_GE(prompter_.shown.size(), 2u);
  EXPECT_NE(prompter_.shown[0].text.find("did not finish"), std::string::npos) << prompter_.shown[0].text;
  EXPECT_NE(prompter_.shown[1].text.find("The unfinished update of the meter 00002C3D is finished"),
            std::string::npos)
      << prompter_.shown[1].text;
  EXPECT_TRUE(meter::ReadJournal(JournalOf(kCut)).journal->finished);
  const auto after = service_.memory(kCut).eeprom;
  EXPECT_EQ(blk::longAt(after, blk::kSerialNumber), static_cast<std::int32_t>(kCut) + 100000);
}

// "Stop" once the first of three meters is under way, one meter at a time:
// that meter's update goes on to its end, the other two are never started,
// and the window says so. Stop is there only while the run goes.
TEST_F(DeviceListFleetUpdate, StopFinishesTheMeterUnderWayAndStartsNoOther) {
  constexpr std::uint32_t kThird = 0x3E4F;
  AddMeter(kThird);
  const auto hex = Assemble();
  app::frmConnect list(session_);
  LoadAndTick(list, {kKept, kCut, kThird});
  std::map<std::uint32_t, std::size_t> framesBefore;
  for (const auto id : {kKept, kCut, kThird}) framesBefore[id] = Frames(id);
  std::uint32_t first = 0;
  QString stopping;
  bool stopEnabledAfter = true;
  std::map<std::uint32_t, std::size_t> framesAfter;
  const auto table = UpdateTicked(
      list, hex,
      [&](app::FleetUpdateWindow& window) {
        if (first != 0 || window.Meters->item(0, app::FleetUpdateWindow::Result)->text() != "under way")
          return;
        first = window.Meters->item(0, app::FleetUpdateWindow::Id)->text().toUInt(nullptr, 16);
        EXPECT_TRUE(window.StopRun->isEnabled());
        window.StopRun->click();
        EXPECT_FALSE(window.StopRun->isEnabled()) << "one stop is enough";
        stopping = window.Status->text();
      },
      [&](app::FleetUpdateWindow& window) {
        stopEnabledAfter = window.StopRun->isEnabled();
        stopping += " | " + window.Status->text();
        for (const auto id : {kKept, kCut, kThird}) framesAfter[id] = Frames(id);
      });

  using W = app::FleetUpdateWindow;
  ASSERT_NE(first, 0u) << "the first meter was never seen under way";
  EXPECT_TRUE(stopping.contains("Stopping after the meters in progress")) << stopping.toStdString();
  EXPECT_TRUE(stopping.contains("The update was stopped: 1 of 3 meters updated.")) << stopping.toStdString();
  EXPECT_FALSE(stopEnabledAfter);
  ASSERT_EQ(table.size(), 3u);
  for (const auto& [id, cells] : table) {
    SCOPED_TRACE(id);
    if (id == first) {
      EXPECT_EQ(cells[W::Result], "done") << cells.join(" | ").toStdString();
      EXPECT_EQ(cells[W::Settings], "kept");
      EXPECT_TRUE(meter::ReadJournal(JournalOf(id)).journal->finished);
      continue;
    }
    EXPECT_EQ(cells[W::Result], "not started") << cells.join(" | ").toStdString();
    EXPECT_TRUE(cells[W::Message].contains("nothing was sent to it")) << cells[W::Message].toStdString();
    EXPECT_EQ(framesAfter[id], framesBefore[id]) << "a request reached a meter never started";
    EXPECT_FALSE(std::filesystem::exists(JournalOf(id)));
  }
}

}  // namespace
