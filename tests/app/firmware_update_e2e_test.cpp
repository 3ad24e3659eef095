// The whole firmware update: the user screen's update with scripted answers,
// the real fwloader started as a process (in its batch mode, the one change
// to what the main program hands it), the real PICBOOT_M and ARDVINTFC, and
// a simulated Dorvane at firmware 1.44 served in this process. The meter
// leaves its firmware for its bootloader, is programmed with a HEX file that
// gpasm assembles here, restarts with the new firmware, gets its settings
// and defaults back and is read again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "app/capture_screen.h"
#include "app/frm_calibration.h"
#include "app/frm_connect.h"
#include "app/main_screen.h"
#include "app/qt_process_runner.h"
#include "app/second_screen.h"
#include "app/session.h"
#include "app/update_comparison.h"
#include "config/message_keys.h"
#include "meter/backup_store.h"
#include "meter/gestion_date.h"
#include "meter/operations_log.h"
#include "meter/parameter_map.h"
#include "meter/update_engine.h"
#include "meter/update_journal.h"
#include "platform/testing/scripted_prompter.h"
#include "platform/testing/stepping_clock.h"
#include "platform/testing/test_clock.h"
#include "sim/dorvane_block.h"
#include "sim/dorvane_model.h"
#include "sim/meter_commands.h"
#include "sim/service.h"
#include "tests/app/assembled_firmware.h"
#include "tests/app/screen_fixture.h"
#include "tests/link/scratch_dir.h"

namespace {

using namespace std::chrono_literals;
namespace blk = sim::dorvane;
namespace pm = meter::pm;

constexpr std::uint32_t kId = 0x00C0FFEE;
// Where the test firmware keeps its version: 'V' and the three numbers.
constexpr std::size_t kVersionMark = 0x7F00;

using platform::fakes::SteppingClock;

// The real programmer, told to run without its window: the options the main
// program built, then ";batch".
class BatchRunner : public platform::ProcessRunner {
 public:
  platform::ProcessExit runAndWait(const std::string& program,
                                   const std::vector<std::string>& arguments) override {
    calls.push_back({program, arguments});
    if (beforeRun) beforeRun();
    auto batch = arguments;
    if (!batch.empty()) batch.back() += ";batch";
    const auto exit = real_.runAndWait(program, batch);
    if (afterRun) afterRun();
    return exit;
  }
  std::vector<platform::fakes::RecordingRunner::Call> calls;
  std::function<void()> beforeRun;  // a fault set as the programmer starts
  std::function<void()> afterRun;   // a fault set as the programmer ends

 private:
  app::QtProcessRunner real_;
};

// The EEPROM each time the meter was reset, as the reset found it.
struct Resets {
  void Add(const sim::Bytes& eeprom) {
    std::lock_guard lock(mutex);
    seen.push_back(eeprom);
  }
  std::vector<sim::Bytes> All() {
    std::lock_guard lock(mutex);
    return seen;
  }
  std::mutex mutex;
  std::vector<sim::Bytes> seen;
};

// The Dorvane firmware, reporting the version that the program in its flash
// carries, so that a programmed meter comes back as the new firmware.
class FlashedDorvane : public sim::Model {
 public:
  FlashedDorvane(sim::DeviceContext& device, Resets& resets)
      : spec_(WithFlashVersion(device.spec, device.memory)),
        context_{spec_, device.memory, device.clock},
        memory_(device.memory),
        resets_(resets),
        firmware_(context_) {}

  sim::Outcome onFrame(const sim::Bytes& frame, sim::ConnectionId from) override {
    if (sim::cmd::isReset(frame)) resets_.Add(memory_.eeprom);
    return firmware_.onFrame(frame, from);
  }
  sim::Outcome onDisconnect(sim::ConnectionId connection) override {
    return firmware_.onDisconnect(connection);
  }
  void onMemoryReplaced() override { firmware_.onMemoryReplaced(); }

 private:
  static sim::DeviceSpec WithFlashVersion(sim::DeviceSpec spec, const sim::Memory& memory) {
    if (memory.flash[kVersionMark] == 'V')
      spec.version = {memory.flash[kVersionMark + 1], memory.flash[kVersionMark + 2],
                      memory.flash[kVersionMark + 3]};
    return spec;
  }

  sim::DeviceSpec spec_;
  sim::DeviceContext context_;
  sim::Memory& memory_;
  Resets& resets_;
  sim::DorvaneModel firmware_;
};

// The data bytes of an Intel HEX file by address (data and extended linear
// address records only, which is all gpasm writes here).
std::map<std::uint32_t, std::uint8_t> HexBytes(const std::filesystem::path& file) {
  std::map<std::uint32_t, std::uint8_t> bytes;
  std::ifstream in(file);
  std::uint32_t upper = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.size() < 11 || line[0] != ':') continue;
    const auto byte = [&line](std::size_t i) {
      return static_cast<std::uint8_t>(std::stoul(line.substr(1 + 2 * i, 2), nullptr, 16));
    };
    const std::uint32_t count = byte(0), offset = byte(1) << 8 | byte(2), type = byte(3);
    if (type == 4) upper = static_cast<std::uint32_t>(byte(4) << 8 | byte(5)) << 16;
    if (type == 0)
      for (std::uint32_t i = 0; i < count; ++i) bytes[upper + offset + i] = byte(4 + i);
  }
  return bytes;
}

class FirmwareUpdateEndToEnd : public ::testing::Test {
 protected:
  FirmwareUpdateEndToEnd() : service_(Options(dir_.path(), resets_)) {
    app::testing::TheApplication();
    for (const char* name : {"fwloader", "libPICBOOT_M.so", "fwloader.INI"})
      std::filesystem::copy_file(std::filesystem::path(DORVANE_OUT_DIR) / name, data_.path() / name);
    service_.addDevice(sim::DeviceSpec{kId, 13, {1, 4, 4}, 23}, sim::Memory::withApplication());
    service_.start();
    clock_.setWallTime(1797400800);  // 16 December 2026
  }

  static sim::ServiceOptions Options(const std::filesystem::path& dir, Resets& resets) {
    sim::ServiceOptions options;
    options.directory = dir;
    options.timeLimit = 100ms;
    options.restartDelay = 50ms;
    options.keepTrace = true;
    options.models.firmware = [&resets](sim::DeviceContext& device) -> std::unique_ptr<sim::Model> {
      return std::make_unique<FlashedDorvane>(device, resets);
    };
    return options;
  }

  // The HEX file, assembled into a folder whose name has blanks in it.
  std::filesystem::path Assemble() {
    return app::testing::AssembleFirmware164(data_.path() / "new firmware" / "dorvane 1.64.hex");
  }

  app::testing::DataFolder data_;
  ardv::testing::ScratchDeviceDir dir_;
  Resets resets_;
  sim::Service service_;
  platform::fakes::ScriptedPrompter prompter_;
  SteppingClock clock_;
  BatchRunner runner_;
  meter::LoadedLinkLibrary link_{DORVANE_OUT_DIR};
  app::Session session_{app::Environment{prompter_, clock_, runner_, link_, data_.path()}};
};

TEST_F(FirmwareUpdateEndToEnd, TheMeterIsProgrammedAndGetsItsSettingsBackUnderTheNewFirmware) {
  // Settings of the old meter that no default touches.
  auto before = service_.memory(kId).eeprom;
  blk::putWord(before, blk::kDefaultOutput, 123);
  blk::putWord(before, blk::kCutOffFrequency, 321);
  blk::putSingle(before, blk::kGainRatioOld, 1.25f);
  service_.setEeprom(kId, before);

  app::MainScreen main(session_);
  main.Form_Load();
  session_.state.OnLoad = false;
  session_.state.UsbId = static_cast<std::int32_t>(kId);
  session_.state.connected = true;
  app::SecondScreen user(session_);
  session_.userScreen = &user;
  user.Form_Load();
  ASSERT_EQ(session_.params().ReadLongParams(pm::kSerialNumber), static_cast<std::int32_t>(kId));
  ASSERT_EQ(user.Version->text(), "1.44");

  const auto hex = Assemble();
  prompter_.answers = {platform::Answer::Yes};
  prompter_.paths = {hex.string()};
  bool calibrationShown = false, calibrationAsks = true;
  std::vector<std::string> listed;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    // The comparison with the backup: its settings restored.
    if (auto* table = qobject_cast<app::UpdateComparison*>(QApplication::activeModalWidget())) {
      for (int row = 0; row < table->Differences->rowCount(); ++row)
        listed.push_back(table->Differences->item(row, 0)->text().toStdString());
      table->RestoreBackup->click();
    }
    if (auto* dialog = qobject_cast<app::frmCalibration*>(QApplication::activeModalWidget())) {
      poll.stop();
      calibrationShown = true;
      calibrationAsks = dialog->DisplayWarning;
      // The valve and size that the dialog proposes, written as they are.
      dialog->Command1->click();
    }
  });
  poll.start(5);
  const std::int32_t start = meter::SecondesDepuis1970(meter::LocalNow(clock_));
  app::CaptureScreen window(session_, user);
  window.CommandUpdate->click();
  const std::int32_t end = meter::SecondesDepuis1970(meter::LocalNow(clock_));

  // The programmer got the options as the main program builds them.
  ASSERT_EQ(runner_.calls.size(), 1u);
  EXPECT_EQ(runner_.calls[0].program, (data_.path() / "fwloader").string());
  EXPECT_EQ(
      runner_.calls[0].arguments,
      std::vector<std::string>{"LANGUE=English ;device=dorvane;try_both;USBID=" +
                               std::to_string(static_cast<std::int32_t>(kId)) + ";prg=" + hex.string()});

  // The flash holds the file's program image, the rest of the program range erased.
  const auto memory = service_.memory(kId);
  const auto image = HexBytes(hex);
  ASSERT_FALSE(image.empty());
  for (std::uint32_t at = 0x200; at < 0x7FF0; ++at) {
    const auto it = image.find(at);
    ASSERT_EQ(memory.flash[at], it == image.end() ? 0xFF : it->second) << "flash at 0x" << std::hex << at;
  }
  // The meter came back as the new firmware and was read again.
  EXPECT_EQ(service_.state(kId), sim::DeviceState::Firmware);
  EXPECT_EQ(user.Version->text(), "1.64");
  EXPECT_DOUBLE_EQ(session_.state.VersionNumerique, 1.64);

  // What the update had written when it reset the meter: the old settings
  // with the defaults for a meter that ran 1.44, and the factory request.
  const auto resets = resets_.All();
  // The update's two resets, the restore's (at which the firmware takes the
  // settings written back) and the calibration's.
  ASSERT_EQ(resets.size(), 4u);
  const auto& written = resets[0];
  EXPECT_EQ(written[blk::kFactoryMarkA], 0);
  EXPECT_EQ(written[blk::kFactoryMarkB], 0);
  EXPECT_EQ(blk::wordAt(written, blk::kDefaultOutput), 123);
  EXPECT_EQ(blk::wordAt(written, blk::kCutOffFrequency), 321);
  const std::int32_t modified = blk::longAt(written, blk::kModificationDate);
  EXPECT_GE(modified, start);
  EXPECT_LE(modified, end);
  EXPECT_EQ(blk::longAt(written, blk::kSerialNumber), static_cast<std::int32_t>(kId));
  // Steps 1 to 16 of the defaults but 7 and 9.
  EXPECT_EQ(written[blk::kValveTableMetric], 0);
  EXPECT_EQ(written[blk::kValveIndex], 1);
  EXPECT_EQ(written[blk::kSizeIndex], 1);
  EXPECT_EQ(blk::wordAt(written, blk::kOutputConfig),
            blk::wordAt(before, blk::kOutputConfig) | blk::kPulseMode);
  EXPECT_EQ(written[blk::kCustomerUnit], 0);
  EXPECT_FLOAT_EQ(blk::singleAt(written, blk::kScaleGain), 1);
  EXPECT_EQ(blk::wordAt(written, blk::kScaleOffset), 0);
  EXPECT_FLOAT_EQ(blk::singleAt(written, blk::kGainRatio), 1.25f);  // from the old layout's gain ratio
  EXPECT_EQ(blk::wordAt(written, blk::kZeroAdjust), 0);
  EXPECT_FLOAT_EQ(blk::singleAt(written, blk::kDeviationBand0), 100);
  EXPECT_EQ(written[blk::kPulsesBand0], 2);
  EXPECT_EQ(written[blk::kVeryLowCutOff], 5);
  EXPECT_EQ(blk::singleAt(written, blk::kRangeMin), blk::singleAt(written, blk::kFlowAt4mA));
  EXPECT_EQ(blk::singleAt(written, blk::kRangeMax), blk::singleAt(written, blk::kFlowAt20mA));
  EXPECT_GT(blk::singleAt(written, blk::kRangeMax), 0);
  EXPECT_EQ(written[blk::kFlowUnit], 0);
  EXPECT_EQ(blk::wordAt(written, blk::kMinimumFrequency), 5);
  EXPECT_FLOAT_EQ(blk::singleAt(written, 90), 0);
  EXPECT_EQ(blk::longAt(written, blk::kPulseFactor), 0);
  EXPECT_EQ(blk::wordAt(written, blk::kPulseWidth), 10);
  EXPECT_FLOAT_EQ(blk::singleAt(written, blk::kGainRatioOld), 1);

  // The factory request had reset the meter's own settings: the comparison
  // listed them, leaving out what the defaults, the dates and the version set,
  // and the restore put them back under the new firmware.
  for (const char* name : {"Default Output (mA)", "Cut Off Frequency (hz)"})
    EXPECT_NE(std::find(listed.begin(), listed.end(), name), listed.end()) << name;
  for (const char* name : {"Programming date", "Start Date/Time", "Version", "Pulse Width"})
    EXPECT_EQ(std::find(listed.begin(), listed.end(), name), listed.end()) << name;
  EXPECT_EQ(blk::wordAt(memory.eeprom, blk::kDefaultOutput), 123);
  EXPECT_EQ(blk::wordAt(memory.eeprom, blk::kCutOffFrequency), 321);
  EXPECT_EQ(blk::longAt(memory.eeprom, blk::kSerialNumber), static_cast<std::int32_t>(kId));
  EXPECT_EQ(std::count_if(prompter_.shown.begin(), prompter_.shown.end(),
                          [](const platform::Message& m) {
                            return m.text.rfind(config::keys::kSettingsRestored, 0) == 0;
                          }),
            1);

  // A fresh volume-reset stamp, and the calibration dialog without its question.
  const std::int32_t volumeReset = blk::longAt(memory.eeprom, blk::kVolumeResetDate);
  EXPECT_GE(volumeReset, start);
  EXPECT_LE(volumeReset, end);
  EXPECT_TRUE(calibrationShown);
  EXPECT_FALSE(calibrationAsks);
  // The update's question was the only one.
  EXPECT_EQ(std::count_if(prompter_.shown.begin(), prompter_.shown.end(),
                          [](const platform::Message& m) { return m.buttons == platform::Buttons::YesNo; }),
            1);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// An update cut short by an unplug in the middle of programming leaves the
// meter in its boot loader: the update stops before writing anything, the
// device list shows the meter on a line of its own, and picking it programs
// the file and restores the backup the update made.
TEST_F(FirmwareUpdateEndToEnd, AMeterLeftInItsBootloaderIsListedReprogrammedAndRestored) {
  auto before = service_.memory(kId).eeprom;
  blk::putWord(before, blk::kDefaultOutput, 123);
  blk::putWord(before, blk::kCutOffFrequency, 321);
  service_.setEeprom(kId, before);
  app::MainScreen main(session_);
  main.Form_Load();
  session_.state.OnLoad = false;
  session_.state.UsbId = static_cast<std::int32_t>(kId);
  session_.state.connected = true;
  app::SecondScreen user(session_);
  session_.userScreen = &user;
  user.Form_Load();
  ASSERT_EQ(user.Version->text(), "1.44");

  const auto hex = Assemble();
  // The bootload command, the identification and the erase go through; the
  // meter is unplugged at the second row it is programmed with.
  runner_.beforeRun = [this] { service_.setFault(kId, {sim::FaultKind::UnplugAfter, 512}); };
  prompter_.paths = {hex.string()};
  app::CaptureScreen window(session_, user);
  window.CommandUpdate->click();
  std::vector<std::string> said;
  for (const auto& m : prompter_.shown) said.push_back(m.text);
  ASSERT_EQ(said.size(), 2u);
  EXPECT_NE(said[1].find(config::keys::kProgrammerFailed), std::string::npos) << said[1];
  EXPECT_EQ(service_.memory(kId).eeprom, before) << "settings were written after the programmer failed";

  runner_.beforeRun = nullptr;
  service_.plug(kId);
  for (int i = 0; i < 2000 && service_.state(kId) != sim::DeviceState::Bootloader; ++i)
    std::this_thread::sleep_for(1ms);
  ASSERT_EQ(service_.state(kId), sim::DeviceState::Bootloader);
  session_.state.UsbId = 0;
  session_.state.connected = false;
  // A meter whose update left no journal here (updated from another PC, or
  // its journal lost): the recovery from its newest backup.
  std::filesystem::remove_all(meter::JournalFileOf(session_.records(), kId).parent_path());

  app::frmConnect list(session_);
  list.Load();
  QListWidgetItem* line = nullptr;
  for (int row = 0; row < list.Listeeline->count(); ++row)
    if (list.Listeeline->item(row)->text() == QString::fromUtf8("Dorvane 00C0FFEE \u2014 in boot loader"))
      line = list.Listeeline->item(row);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(list.Listeeline->count(), 1) << "the meter is not also listed as running";
  prompter_.shown.clear();
  prompter_.paths = {hex.string()};  // every question is answered Yes
  list.Listeeline->setCurrentItem(line);
  list.Listeeline_Click();

  EXPECT_EQ(list.result(), QDialog::Accepted);
  EXPECT_EQ(session_.state.UsbId, static_cast<std::int32_t>(kId));
  EXPECT_TRUE(session_.state.connected);
  EXPECT_EQ(service_.state(kId), sim::DeviceState::Firmware);
  const auto memory = service_.memory(kId);
  EXPECT_EQ(memory.flash[kVersionMark], 'V');
  EXPECT_EQ(memory.flash[kVersionMark + 2], 6);
  // The update's backup, restored with the defaults that 1.64 needs after 1.44.
  EXPECT_EQ(blk::wordAt(memory.eeprom, blk::kDefaultOutput), 123);
  EXPECT_EQ(blk::wordAt(memory.eeprom, blk::kCutOffFrequency), 321);
  EXPECT_EQ(blk::wordAt(memory.eeprom, blk::kOutputConfig) & blk::kPulseMode, blk::kPulseMode);
  ASSERT_GE(prompter_.shown.size(), 3u);
  EXPECT_EQ(prompter_.shown[0].text, config::keys::kProgramBootloader);
  EXPECT_EQ(prompter_.shown[1].text.rfind(config::keys::kRestoreNewestBackup, 0), 0u);
  EXPECT_EQ(prompter_.shown.back().text.rfind(config::keys::kSettingsRestored, 0), 0u)
      << prompter_.shown.back().text;
  const auto log = meter::OperationsLog(meter::DefaultOperationsLogPath()).Read(kId);
  // One entry for the update cut short, one for the recovery with its restore.
  ASSERT_EQ(log.entries.size(), 2u);
  EXPECT_EQ(log.entries[1].operation, meter::operation::kUpdate);
  EXPECT_FALSE(log.entries[1].done);
  EXPECT_EQ(log.entries[1].step, "Programmer");
  EXPECT_EQ(log.entries[0].operation, meter::operation::kRecover);
  EXPECT_TRUE(log.entries[0].done);
  EXPECT_EQ(log.entries[0].step, "Finished");
}

// An update cut by a power loss, in the programming or in the write-back:
// its message names the way back; when dorvane meets the meter again, the
// device list says its update did not finish, offers to finish it, and
// finishing ends with the settings from before the update, no factory
// request pending, the journal finished and the log telling the story.
TEST_F(FirmwareUpdateEndToEnd, AnUpdateCutShortIsOfferedAndFinishedWhenTheMeterIsMetAgain) {
  struct Row {
    const char* name;
    bool inProgramming;  // else in the write-back
    sim::DeviceState comesBackAs;
    const char* line;      // the meter's line in the device list, before its mark
    const char* stepCut;   // the step the cut update's log entry names
    const char* finisher;  // the operation that finished it
  };
  const Row rows[] = {
      {"in the programming", true, sim::DeviceState::Bootloader, "Dorvane 00C0FFEE \u2014 in boot loader",
       "Programmer", meter::operation::kRecover},
      {"in the write-back", false, sim::DeviceState::Firmware, "Dorvane (13) 1.64", "WriteBack",
       meter::operation::kUpdate},
  };
  auto before = service_.memory(kId).eeprom;
  blk::putWord(before, blk::kDefaultOutput, 123);
  blk::putWord(before, blk::kCutOffFrequency, 321);
  const auto hex = Assemble();
  app::MainScreen main(session_);
  main.Form_Load();
  session_.state.OnLoad = false;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    service_.setEeprom(kId, before);
    // Each cut on a fresh state folder: its own journal and log.
    std::filesystem::remove_all(data_.path() / "home" / "state");
    session_.state.UsbId = static_cast<std::int32_t>(kId);
    session_.state.connected = true;
    session_.state.TimeOut = false;
    app::SecondScreen user(session_);
    session_.userScreen = &user;
    user.Form_Load();

    // The meter is unplugged at the second row it is programmed with, or at
    // the 21st byte written back.
    const auto cut = [this] { service_.setFault(kId, {sim::FaultKind::UnplugAfter, 512}); };
    const auto cutWriteBack = [this] { service_.setFault(kId, {sim::FaultKind::UnplugAfter, 20}); };
    runner_.beforeRun = row.inProgramming ? std::function<void()>(cut) : nullptr;
    runner_.afterRun = row.inProgramming ? nullptr : std::function<void()>(cutWriteBack);
    prompter_.shown.clear();
    prompter_.paths = {hex.string()};
    {
      app::CaptureScreen window(session_, user);
      window.CommandUpdate->click();
    }
    runner_.beforeRun = nullptr;
    runner_.afterRun = nullptr;
    ASSERT_FALSE(prompter_.shown.empty());
    const std::string failed = prompter_.shown.back().text;
    EXPECT_NE(failed.find("To finish the update, choose the meter 00C0FFEE again in the device list"),
              std::string::npos)
        << failed;
    EXPECT_NE(failed.find("dorvane-cli update --id 00C0FFEE"), std::string::npos) << failed;

    service_.plug(kId);  // the power is back
    for (int i = 0; i < 2000 && service_.state(kId) != row.comesBackAs; ++i) std::this_thread::sleep_for(1ms);
    ASSERT_EQ(service_.state(kId), row.comesBackAs);
    session_.state.UsbId = 0;
    session_.state.connected = false;

    app::frmConnect list(session_);
    list.Load();
    const QString marked =
        QString::fromUtf8(row.line) + QString::fromUtf8(" \u2014 last update did not finish");
    QListWidgetItem* line = nullptr;
    QStringList lines;
    for (int at = 0; at < list.Listeeline->count(); ++at) {
      lines << list.Listeeline->item(at)->text();
      if (list.Listeeline->item(at)->text() == marked) line = list.Listeeline->item(at);
    }
    ASSERT_NE(line, nullptr) << lines.join(" | ").toStdString();
    prompter_.shown.clear();  // every question is answered Yes
    list.Listeeline->setCurrentItem(line);
    list.Listeeline_Click();

    EXPECT_EQ(list.result(), QDialog::Accepted);
    EXPECT_EQ(session_.state.UsbId, static_cast<std::int32_t>(kId));
    EXPECT_TRUE(session_.state.connected);
    EXPECT_EQ(service_.state(kId), sim::DeviceState::Firmware);
    ASSERT_FALSE(prompter_.shown.empty());
    EXPECT_EQ(
        prompter_.shown[0].text.rfind("The last firmware update of the meter 00C0FFEE did not finish", 0), 0u)
        << prompter_.shown[0].text;
    EXPECT_EQ(prompter_.shown[0].buttons, platform::Buttons::YesNo);
    EXPECT_EQ(prompter_.shown.back().text.rfind("The unfinished update of the meter 00C0FFEE is finished", 0),
              0u)
        << prompter_.shown.back().text;
    // The settings from before the update, under the new firmware, with no
    // factory request pending.
    const auto memory = service_.memory(kId);
    EXPECT_EQ(memory.flash[kVersionMark], 'V');
    EXPECT_EQ(blk::wordAt(memory.eeprom, blk::kDefaultOutput), 123);
    EXPECT_EQ(blk::wordAt(memory.eeprom, blk::kCutOffFrequency), 321);
    EXPECT_FALSE(memory.eeprom[blk::kFactoryMarkA] == 0 && memory.eeprom[blk::kFactoryMarkB] == 0);
    const auto journal = meter::ReadJournal(meter::JournalFileOf(session_.records(), kId));
    ASSERT_TRUE(journal.journal) << journal.refused;
    EXPECT_TRUE(journal.journal->finished);
    // The log: the cut update, then its finishing on the update's own backup.
    const auto log = meter::OperationsLog(meter::DefaultOperationsLogPath()).Read(kId);
    ASSERT_EQ(log.entries.size(), 2u);
    EXPECT_EQ(log.entries[1].operation, meter::operation::kUpdate);
    EXPECT_FALSE(log.entries[1].done);
    EXPECT_EQ(log.entries[1].step, row.stepCut);
    EXPECT_EQ(journal.journal->backup.string(), log.entries[1].backupFile);
    EXPECT_EQ(log.entries[0].operation, row.finisher);
    EXPECT_TRUE(log.entries[0].done) << log.entries[0].reason;
    EXPECT_EQ(log.entries[0].step, "Finished");
    EXPECT_TRUE(log.entries[0].backupFile.empty()) << "no backup of what the cut left";
    session_.userScreen = nullptr;
  }
}

}  // namespace
