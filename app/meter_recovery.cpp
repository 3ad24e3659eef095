#include "app/meter_recovery.h"

#include <chrono>
#include <optional>
#include <string>

#include "app/hex_file_choice.h"
#include "app/maintenance_defaults.h"
#include "app/session.h"
#include "config/message_keys.h"
#include "meter/backup_store.h"
#include "meter/gestion_date.h"
#include "meter/programmer_command.h"
#include "meter/recorded_change.h"
#include "meter/restore_plan.h"
#include "meter/version.h"

namespace app {
namespace {

using platform::Answer;
using platform::Buttons;
using platform::Icon;

// The meter restarts from its boot loader into its firmware after programming.
constexpr std::chrono::seconds kRestart{3};

class Recovery {
 public:
  Recovery(Session& session, std::int32_t id) : session_(session), id_(id) {}

  bool Run() {
    if (!Ask(session_.LookupMessage(config::keys::kProgramBootloader))) return false;
    const auto hexPath = ChooseHexFile(session_);
    if (!hexPath) return false;
    const auto programmed = meter::RecordChange(session_.records(), meter::operation::kRecover,
                                                {Id(), meter::kDorvaneProductType, nullptr},
                                                session_.clock().wallTime(), [&] { return Program(*hexPath); });
    if (!programmed.result.ok()) {
      session_.Say(programmed.result.what + "\r\n\r\n" + session_.LookupMessage(config::keys::kRecoveryFailed),
                   kAppTitle, Icon::Warning);
      return false;
    }
    session_.clock().pause(kRestart);
    session_.state.UsbId = id_;
    session_.state.connected = true;
    session_.state.TimeOut = false;
    OfferNewestBackup();
    return true;
  }

 private:
  std::uint32_t Id() const { return static_cast<std::uint32_t>(id_); }

  bool Ask(const std::string& question) {
    return session_.Say(question, kAppTitle, Icon::Question, Buttons::YesNo) == Answer::Yes;
  }

  meter::ChangeOutcome Program(const std::string& hexPath) {
    const meter::ProgrammerStart start =
        meter::ProgrammerStartFor(session_.folder(), id_, hexPath, session_.config().Language());
    return meter::ProgrammerResult(session_.runner().runAndWait(start.program, start.arguments));
  }

  // The newest backup, written over what the programmed meter holds now,
  // with the defaults its firmware needs and its own serial number.
  void OfferNewestBackup() {
    const auto newest = meter::BackupStore().newest(Id());
    if (!newest) return;
    if (!Ask(session_.LookupMessage(config::keys::kRestoreNewestBackup) + "\r\n" + newest->path.string())) return;
    const auto file = meter::ReadSettingsFile(newest->path);
    if (!file.snapshot) {
      session_.Say(file.error, kAppTitle, Icon::Warning);
      return;
    }
    Session::BusyScope busy(session_);
    auto& operations = session_.operations();
    if (!session_.Report(operations.ReadBlock())) return;
    auto& block = session_.params();
    const meter::BlockImage meterNow = block.ParamsLus;
    MaintenanceDefaults screen(session_);
    const meter::RestorePlan plan = meter::PlanRestoreAfterUpdate(meterNow, file.snapshot->block, screen);
    const auto recorded = meter::RecordChange(
        session_.records(), meter::operation::kRestore, {Id(), meter::kDorvaneProductType, &meterNow},
        session_.clock().wallTime(), [&] {
          block.ParamsAEcrire = plan.block.ParamsAEcrire;
          meter::EcritDateModification(block, session_.clock());
          auto result = operations.WriteBlock(meter::SerialNumber::Keep);
          return meter::ChangeOutcome(result, block.ParamsLus);
        });
    if (!recorded.ran()) {
      session_.Say(recorded.stopped + "\r\n\r\n" + session_.LookupMessage(config::keys::kBackupNotSaved), kAppTitle,
                   Icon::Warning);
      return;
    }
    if (!session_.Report(recorded.result)) return;
    std::string lines;
    for (const auto& d : plan.changes) lines += "\r\n" + d.name + ": " + d.left + " -> " + d.right;
    session_.Say(session_.LookupMessage(config::keys::kSettingsRestored) + lines, kAppTitle, Icon::Information);
  }

  Session& session_;
  std::int32_t id_;
};

}  // namespace

bool RecoverMeter(Session& session, std::int32_t uniqueId) { return Recovery(session, uniqueId).Run(); }

}  // namespace app
