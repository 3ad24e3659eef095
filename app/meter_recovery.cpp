/*
 * Runs one recovery from question to final message. The user confirms and picks a firmware file, a
 * plan is built from it, and the newest backup, if there is one, is added to that plan. RunUpdate
 * then does the work, calling back through a front for the restore question and a meter object for
 * the reads. Its outcome decides the messages and the returned bool.
 */
#include "app/meter_recovery.h"

#include <optional>
#include <string>

#include "app/finish_update.h"
#include "app/hex_file_choice.h"
#include "app/session.h"
#include "app/update_comparison.h"
#include "app/update_front.h"
#include "config/message_keys.h"
#include "meter/backup_store.h"
#include "meter/settings_file.h"
#include "meter/update_engine.h"

namespace app {
namespace {

using platform::Answer;
using platform::Buttons;
using platform::Icon;

// The window's part of the recovery: the question, the file, the newest
// backup offered, the messages. The steps are the update flow's, entered at
// the programmer.
class Recovery {
 public:
  Recovery(Session& session, std::int32_t id) : session_(session), id_(id) {}

  bool Run() {
    if (!Ask(session_.LookupMessage(config::keys::kProgramBootloader))) return false;
    const auto hexPath = ChooseHexFile(session_);
    if (!hexPath) return false;
    meter::UpdatePlan plan = CheckedPlan(session_, *hexPath);
    // Set before RunUpdate receives the plan, since CheckedPlan is not told that this is a
    // recovery.
    plan.kind = meter::UpdateKind::Recovery;
    if (!LoadNewestBackup(plan)) return false;
    meter::UpdateOutcome outcome;
    {
      // The scope closes before the outcome is told, so the busy state covers only the exchange
      // and not the messages below.
      Session::BusyScope busy(session_);
      // The lambda holds plan by reference and reads settingsFile only when asked, so plan must
      // outlive front.
      WindowUpdateFront front(session_, [&](const std::vector<meter::Difference>&) {
        return Ask(session_.LookupMessage(config::keys::kRestoreNewestBackup) + "\r\n" +
                   plan.settingsFile.string());
      });
      auto& operations = session_.operations();
      auto meter =
          WindowUpdateMeter(session_, id_, *hexPath, [&operations] { return operations.ReadBlock(); });
      outcome = meter::RunUpdate(meter, plan, front, session_.records(), session_.clock());
    }
    SayJournalError(session_, outcome);
    return Said(outcome);
  }

 private:
  bool Ask(const std::string& question) {
    return session_.Say(question, kAppTitle, Icon::Question, Buttons::YesNo) == Answer::Yes;
  }

  // The settings to put back: the meter's newest backup, when there is one.
  bool LoadNewestBackup(meter::UpdatePlan& plan) {
    const auto newest = meter::BackupStore().newest(static_cast<std::uint32_t>(id_));
    // Having no backup does not stop the recovery: the plan goes on without settings from here. A
    // backup that exists but cannot be read does stop it, before the meter is touched.
    if (!newest) return true;
    const auto file = meter::ReadSettingsFile(newest->path);
    if (!file.snapshot) {
      session_.Say(file.error, kAppTitle, Icon::Warning);
      return false;
    }
    plan.settings = file.snapshot->block;
    plan.settingsFile = newest->path;
    return true;
  }

  bool Said(const meter::UpdateOutcome& outcome) {
    if (!outcome.hexRefused.empty()) {
      session_.Say(outcome.hexRefused, kAppTitle, Icon::Warning);
      return false;
    }
    if (!outcome.result.ok()) {
      // Only a failure at the programmer step gets the recovery text added and always returns
      // false; for a failure at another step, Report decides the result.
      if (outcome.reached == meter::UpdateStep::Programmer) {
        session_.Say(outcome.result.what + "\r\n\r\n" + session_.LookupMessage(config::keys::kRecoveryFailed),
                     kAppTitle, Icon::Warning);
        return false;
      }
      return session_.Report(outcome.result);
    }
    if (outcome.settings == meter::SettingsFate::Restored)
      session_.Say(
          session_.LookupMessage(config::keys::kSettingsRestored) + DifferenceLines(outcome.differences),
          kAppTitle, Icon::Information);
    return true;
  }

  Session& session_;
  std::int32_t id_;
};

}  // namespace

bool RecoverMeter(Session& session, std::int32_t uniqueId) {
  return Recovery(session, uniqueId).Run();
}

}  // namespace app
