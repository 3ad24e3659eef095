#include "app/firmware_update.h"

#include <QApplication>
#include <chrono>
#include <optional>
#include <string>

#include "app/exchange_progress.h"
#include "app/finish_update.h"
#include "app/frm_calibration.h"
#include "app/hex_file_choice.h"
#include "app/second_screen.h"
#include "app/session.h"
#include "app/update_comparison.h"
#include "app/update_front.h"
#include "config/message_keys.h"
#include "meter/update_engine.h"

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

// The window's part of the update: the question, the file, the table of
// differences, the messages, and the valve dialog and reset that close it.
// The steps in between are the update flow's.
class FirmwareUpdate {
 public:
  FirmwareUpdate(Session& session, SecondScreen& user, QWidget* owner)
      : session_(session), user_(user), owner_(owner) {}

  bool Run() {
    // A new update would take its backup from what a cut left: the
    // unfinished one is offered first, and declining it starts nothing.
    const auto finish =
        OfferToFinish(session_, session_.state.UsbId, false, [this] { return user_.Reread(); });
    if (finish != FinishChoice::NothingToFinish) return finish == FinishChoice::Finished;
    if (!Confirmed()) return false;
    Hourglass hourglass;
    const auto hexPath = ChooseHexFile(session_);
    if (!hexPath) return false;
    meter::UpdateOutcome outcome;
    {
      // No timer tick may talk to the meter while it is being reprogrammed.
      Session::BusyScope busy(session_);
      WindowUpdateFront front(session_, [&](const std::vector<meter::Difference>& differences) {
        hourglass.Restore();
        return UpdateComparison(session_, differences, owner_).AskRestore();
      });
      auto meter =
          WindowUpdateMeter(session_, session_.state.UsbId, *hexPath, [this] { return user_.Reread(); });
      outcome = meter::RunUpdate(meter, CheckedPlan(session_, *hexPath), front, session_.records(),
                                 session_.clock());
    }
    hourglass.Restore();
    SayJournalError(session_, outcome);
    if (!Said(outcome)) return false;
    stage_.Set("Update, step 21 of 22: the valve and the size");
    ChooseValve();
    stage_.Set("Update, step 22 of 22: resetting the meter");
    if (!session_.Report(session_.operations().Reset())) return false;
    session_.clock().pause(seconds(3));
    return true;
  }

 private:
  // The update's end in one message; true when it finished.
  bool Said(const meter::UpdateOutcome& outcome) {
    if (outcome.reached == meter::UpdateStep::Read && !outcome.result.ok())
      return RefuseUpdate(outcome.result);
    if (!outcome.backupNotSaved.empty()) {
      session_.Say(
          outcome.backupNotSaved + "\r\n\r\n" + session_.LookupMessage(config::keys::kBackupNotSaved),
          kAppTitle, platform::Icon::Warning);
      return false;
    }
    if (!outcome.hexRefused.empty()) {
      session_.Say(outcome.hexRefused, kAppTitle, platform::Icon::Warning);
      return false;
    }
    if (!outcome.result.ok()) return Failed(outcome);
    if (!outcome.logError.empty()) session_.Say(outcome.logError, kAppTitle, platform::Icon::Warning);
    if (outcome.settings == meter::SettingsFate::Kept)
      session_.Say(session_.LookupMessage(config::keys::kSettingsKept), kAppTitle,
                   platform::Icon::Information);
    if (outcome.settings == meter::SettingsFate::Restored)
      session_.Say(
          session_.LookupMessage(config::keys::kSettingsRestored) + DifferenceLines(outcome.differences),
          kAppTitle, platform::Icon::Information);
    return true;
  }

  // Once the flash was rewritten, the settings live in the backup: the
  // message names it.
  bool Failed(const meter::UpdateOutcome& outcome) {
    if (outcome.result.busy()) return false;
    std::string words = meter::Describe(outcome.result, session_.lookup());
    if (outcome.result.outcome == meter::Outcome::LinkAbsent && !outcome.result.what.empty())
      words += " (" + outcome.result.what + ")";
    if (const auto back = WayBack(outcome); !back.empty())
      words += "\r\n\r\n" + back;
    else if (outcome.reached > meter::UpdateStep::Programmer && !outcome.backup.empty())
      words += "\r\n\r\nThe settings from before the update are in the backup " + outcome.backup.string();
    session_.Say(words, kAppTitle, platform::Icon::Warning);
    return false;
  }

  // Step 1.
  bool Confirmed() {
    const std::string question = session_.LookupMessage(config::keys::kChangeVersion) + "\r\n\r\n" +
                                 session_.LookupMessage(config::keys::kUpdateDuration);
    return session_.Say(question, kAppTitle, platform::Icon::Question, platform::Buttons::YesNo) ==
           platform::Answer::Yes;
  }

  bool RefuseUpdate(const meter::OperationResult& read) {
    if (read.busy()) return false;
    const std::string words = meter::Describe(read, session_.lookup()) + "\r\n\r\n" +
                              session_.LookupMessage(config::keys::kUpdateNotStarted);
    session_.Say(words, kAppTitle, platform::Icon::Warning);
    return false;
  }

  // Step 21: the valve and size of the new firmware, without the question.
  void ChooseValve() {
    frmCalibration dialog(session_, user_, owner_);
    dialog.DisplayWarning = false;
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.exec();
  }

  Session& session_;
  SecondScreen& user_;
  QWidget* owner_;
  // The step on the status line after the flow.
  ExchangeProgress::Stage stage_{session_.progress(), ""};
};

}  // namespace

bool RunFirmwareUpdate(Session& session, SecondScreen& userScreen, QWidget* owner) {
  return FirmwareUpdate(session, userScreen, owner).Run();
}

}  // namespace app
