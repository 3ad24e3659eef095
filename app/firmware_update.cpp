#include "app/firmware_update.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QLineEdit>
#include <chrono>
#include <optional>
#include <string>

#include "app/click_label.h"
#include "app/exchange_progress.h"
#include "app/frm_calibration.h"
#include "app/hex_file_choice.h"
#include "app/main_screen.h"
#include "app/maintenance_defaults.h"
#include "app/number_text.h"
#include "app/second_screen.h"
#include "app/session.h"
#include "app/update_comparison.h"
#include "config/message_keys.h"
#include "meter/factory_defaults.h"
#include "meter/gestion_date.h"
#include "meter/parameter_block.h"
#include "meter/parameter_map.h"
#include "meter/programmer_command.h"
#include "meter/recorded_change.h"
#include "meter/restore_plan.h"
#include "meter/settings_compare.h"
#include "meter/version.h"

namespace app {
namespace {

using std::chrono::seconds;

// The hourglass from the moment the user said Yes; the pointer the user had
// comes back on every way out.
class Hourglass {
 public:
  Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~Hourglass() { Restore(); }
  Hourglass(const Hourglass&) = delete;
  Hourglass& operator=(const Hourglass&) = delete;
  void Restore() {
    if (shown_) QApplication::restoreOverrideCursor();
    shown_ = false;
  }

 private:
  bool shown_ = true;
};

class FirmwareUpdate {
 public:
  FirmwareUpdate(Session& session, SecondScreen& user, QWidget* owner)
      : session_(session), user_(user), owner_(owner), block_(session.params()), stage_(session.progress(), "") {}

  bool Run() {
    if (!Confirmed()) return false;
    Hourglass hourglass;
    const auto hexPath = ChooseHexFile(session_);
    if (!hexPath) return false;
    meter::RecordedOutcome recorded;
    {
      // No timer tick may talk to the meter while it is being reprogrammed.
      Session::BusyScope busy(session_);
      // What goes back to the meter afterwards is what this read finds: a
      // failed read leaves nothing to restore, and the programmer must not run.
      stage_.Set("Update, step 4 of 22: reading the meter");
      const auto read = user_.Relire();
      if (!read.ok()) {
        hourglass.Restore();
        RefuseUpdate(read);
        return false;
      }
      before_ = block_.ParamsLus;
      versionBefore_ = session_.state.VersionNumerique;
      recorded = meter::RecordChange(session_.records(), meter::operation::kUpdate, Subject(before_),
                                     session_.clock().wallTime(), [&] { return Update(*hexPath); });
    }
    hourglass.Restore();
    if (!recorded.ran()) return RefuseForBackup(recorded);
    if (!session_.Report(recorded.result)) return false;
    CompareWithBackup();
    stage_.Set("Update, step 21 of 22: the valve and the size");
    ChooseValve();
    stage_.Set("Update, step 22 of 22: resetting the meter");
    if (!session_.Report(session_.operations().Reset())) return false;
    Pause(seconds(3));
    return true;
  }

 private:
  meter::ChangeSubject Subject(const meter::BlockImage& image) const {
    return {static_cast<std::uint32_t>(session_.state.UsbId), meter::kDorvaneProductType, &image};
  }

  // The programmer, then the settings back; a programmer that did not finish
  // stops the update before anything is written.
  meter::ChangeOutcome Update(const std::string& hexPath) {
    const auto programmer = meter::ProgrammerResult(StartProgrammer(hexPath));
    if (!programmer.ok()) return programmer;
    auto result = RestoreSettings();
    return {result, block_.ParamsLus};
  }

  bool RefuseForBackup(const meter::RecordedOutcome& recorded) {
    session_.Say(recorded.stopped + "\r\n\r\n" + session_.LookupMessage(config::keys::kBackupNotSaved), kAppTitle,
                 platform::Icon::Warning);
    return false;
  }

  // After the last read: the meter against the backup, leaving out what the
  // update itself sets. Differences are offered for restoring.
  void CompareWithBackup() {
    meter::CompareOptions options;
    options.leaveOut = meter::UpdateLeaveOut(versionBefore_);
    auto differences = meter::CompareBlocks(block_.ParamsLus, before_, options);
    meter::DescribeValues(differences, block_.ParamsLus, before_, session_.valueNames());
    if (differences.empty()) {
      session_.Say(session_.LookupMessage(config::keys::kSettingsKept), kAppTitle, platform::Icon::Information);
      return;
    }
    UpdateComparison table(session_, differences, owner_);
    if (table.AskRestore()) RestoreBackup();
  }

  // The backup's settings, verified, without the factory-values request.
  void RestoreBackup() {
    Session::BusyScope busy(session_);
    const meter::BlockImage meterNow = block_.ParamsLus;
    MaintenanceDefaults screen(session_);
    const meter::RestorePlan plan = meter::PlanRestoreAfterUpdate(meterNow, before_, screen);
    const auto recorded = meter::RecordChange(
        session_.records(), meter::operation::kRestore, Subject(meterNow), session_.clock().wallTime(), [&] {
          block_.ParamsAEcrire = plan.block.ParamsAEcrire;
          // The factory request reset the programming date: this write stamps it.
          meter::EcritDateModification(block_, session_.clock());
          auto result = session_.operations().WriteBlock(meter::SerialNumber::Keep);
          const meter::BlockImage written = block_.ParamsLus;
          if (result.ok()) result = user_.Relire();
          return meter::ChangeOutcome(result, written);
        });
    if (!recorded.ran()) {
      RefuseForBackup(recorded);
      return;
    }
    if (!session_.Report(recorded.result)) return;
    session_.Say(session_.LookupMessage(config::keys::kSettingsRestored) + DifferenceLines(plan.changes), kAppTitle,
                 platform::Icon::Information);
  }

  // Step 1.
  bool Confirmed() {
    const std::string question = session_.LookupMessage(config::keys::kChangeVersion) + "\r\n\r\n" +
                                 session_.LookupMessage(config::keys::kUpdateDuration);
    return session_.Say(question, kAppTitle, platform::Icon::Question, platform::Buttons::YesNo) ==
           platform::Answer::Yes;
  }

  // Steps 5 to 7, with how the programmer ended.
  platform::ProcessExit StartProgrammer(const std::string& hexPath) {
    const meter::ProgrammerStart start =
        meter::ProgrammerStartFor(session_.folder(), session_.state.UsbId, hexPath, session_.config().Language());
    QCoreApplication::processEvents();
    return session_.runner().runAndWait(start.program, start.arguments);
  }

  void RefuseUpdate(const meter::OperationResult& read) {
    if (read.busy()) return;
    const std::string words = meter::Describe(read, session_.lookup()) + "\r\n\r\n" +
                              session_.LookupMessage(config::keys::kUpdateNotStarted);
    session_.Say(words, kAppTitle, platform::Icon::Warning);
  }

  // Steps 8 to 19; the first step that fails ends them.
  meter::OperationResult RestoreSettings() {
    auto& operations = session_.operations();
    stage_.Set("Update, step 8 of 22: waiting for the new firmware");
    Pause(seconds(4));
    MaintenanceDefaults screen(session_);
    meter::SetDefaultValue(session_.state.VersionNumerique, block_, screen);
    meter::EcritDateModification(block_, session_.clock());
    stage_.Set("Update, step 11 of 22: writing the settings back");
    auto result = operations.WriteBlock(meter::SerialNumber::Keep);
    if (!result.ok()) return result;
    stage_.Set("Update, step 12 of 22: waiting");
    Pause(seconds(1));
    // Bytes 63 and 64 at 0, then the reset: the factory-values request.
    stage_.Set("Update, steps 13 and 14 of 22: the factory values request");
    result = operations.FactoryValues();
    if (!result.ok()) return result;
    stage_.Set("Update, step 15 of 22: waiting for the meter to restart");
    Pause(seconds(3));
    Pause(seconds(2));
    result = operations.ResetVolume(meter::Maintenant(session_.clock()));
    if (!result.ok()) return result;
    stage_.Set("Update, step 17 of 22: waiting");
    Pause(seconds(2));
    stage_.Set("Update, steps 18 and 19 of 22: reading the meter");
    result = session_.mainScreen->LectureParams();
    if (!result.ok()) return result;
    return user_.Relire();
  }

  // Step 21: the valve and size of the new firmware, without the question.
  void ChooseValve() {
    frmCalibration dialog(session_, user_, owner_);
    dialog.DisplayWarning = false;
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.exec();
  }

  void Pause(std::chrono::milliseconds duration) { session_.clock().pause(duration); }

  Session& session_;
  SecondScreen& user_;
  QWidget* owner_;
  meter::ParameterBlock& block_;
  meter::BlockImage before_{};  // the block as read before the update, as backed up
  double versionBefore_ = 0;
  // The step on the status line while the meter talks.
  ExchangeProgress::Stage stage_;
};

}  // namespace

bool RunFirmwareUpdate(Session& session, SecondScreen& userScreen, QWidget* owner) {
  return FirmwareUpdate(session, userScreen, owner).Run();
}

}  // namespace app
