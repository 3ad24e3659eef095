/*
 * Offers to finish a firmware update that a journal records as unfinished, and carries it through
 * if the user agrees. OfferToFinish finds the journal by the meter's id, asks, and hands over to
 * Finishing, which settles the serial number, plans from the journal, runs the update flow and
 * words the result. The WayBack functions turn a journal into advice on how to get the meter
 * working again, which a failed run adds to its message.
 */
#include "app/finish_update.h"

#include <cstdio>

#include "app/session.h"
#include "app/update_comparison.h"
#include "app/update_front.h"
#include "config/message_keys.h"
#include "meter/firmware_version.h"
#include "meter/operations_log.h"
#include "meter/parameter_map.h"
#include "meter/unfinished_update.h"
#include "meter/unique_id_text.h"

namespace app {
namespace {

using platform::Answer;
using platform::Buttons;
using platform::Icon;

// The id is signed in the session but unsigned in the records; the cast keeps its bits, so -1
// becomes 4294967295.
std::filesystem::path JournalOf(const Session& session, std::int32_t id) {
  return meter::JournalFileOf(session.records(), static_cast<std::uint32_t>(id));
}

// Both files named here come from the journal, so the advice points to the backup and hex file
// recorded for that update, not to any chosen since.
std::string WayBackOf(std::int32_t id, const meter::UpdateJournal& journal) {
  const std::string idText = meter::UniqueIdText(static_cast<std::uint32_t>(id));
  return "The settings from before the update are in the backup " + journal.backup.string() +
         ".\r\nTo finish the update, choose the meter " + idText +
         " again in the device list (\"Connect\"), or run dorvane-cli update --id " + idText + " '" +
         journal.hexFile.string() + "'.";
}

// The window's part of finishing: the serial number checked against the
// journal, the messages. The steps are the update flow's, entered where the
// journal says.
class Finishing {
 public:
  // The journal is held by value: the plan is made from the state the user was asked about, even
  // if the file changes meanwhile.
  Finishing(Session& session, std::int32_t id, bool inBootloader, meter::UpdateJournal journal,
            std::function<meter::OperationResult()> read)
      : session_(session),
        id_(id),
        inBootloader_(inBootloader),
        journal_(std::move(journal)),
        read_(std::move(read)) {}

  bool Run() {
    meter::UpdateOutcome outcome;
    {
      // The busy scope spans the read, the planning and the update, and closes before the outcome
      // is reported, so the closing messages come up after it has ended.
      Session::BusyScope busy(session_);
      // Starts as the journal's number; SerialNumberNow replaces it with the meter's own when the
      // meter is running.
      std::int32_t serial = journal_.serialNumber;
      if (!SerialNumberNow(serial)) return false;
      meter::UpdatePlan plan = CheckedPlan(session_, journal_.hexFile.string());
      const auto planning =
          meter::PlanFinish(journal_, JournalOf(session_, id_), serial, journal_.hexFile, plan);
      // A refusal, such as one over the serial number just passed in, returns before RunUpdate is
      // reached.
      if (!planning.refused.empty()) {
        session_.Say(planning.refused + ".\r\n\r\nNothing was sent to the meter.", kAppTitle, Icon::Warning);
        return false;
      }
      // The operation follows the state the meter is in now, whatever state the first attempt
      // found it in.
      plan.operation = inBootloader_ ? meter::operation::kRecover : meter::operation::kUpdate;
      // Finishing puts back the settings from before the update: nothing to ask.
      WindowUpdateFront front(session_, [](const std::vector<meter::Difference>&) { return true; });
      auto meter = WindowUpdateMeter(session_, id_, journal_.hexFile.string(), read_);
      outcome = meter::RunUpdate(meter, plan, front, session_.records(), session_.clock());
    }
    // Told apart from the outcome, because a journal can fail to be written whether or not the
    // update itself worked.
    SayJournalError(session_, outcome);
    return Said(outcome);
  }

 private:
  // A meter in its boot loader cannot say its serial number: the journal's
  // stands. A running one is read first, so that another meter's journal is
  // never followed.
  bool SerialNumberNow(std::int32_t& serial) {
    if (inBootloader_) return true;
    if (!session_.Report(session_.operations().ReadBlock())) return false;
    // The number is taken from the session's parameters, so the block read above has to succeed
    // first.
    serial = session_.params().ReadLongParams(meter::pm::kSerialNumber);
    return true;
  }

  // Words the outcome and gives Run its result. A backup not saved or a refused hex file is
  // handled first, then a failed run, then success; a log that could not be written only adds a
  // warning, and the result stays true.
  bool Said(const meter::UpdateOutcome& outcome) {
    if (!outcome.backupNotSaved.empty() || !outcome.hexRefused.empty()) {
      session_.Say(outcome.backupNotSaved + outcome.hexRefused + "\r\n\r\nNothing was sent to the meter.",
                   kAppTitle, Icon::Warning);
      return false;
    }
    if (!outcome.ok()) {
      // A busy result gets no message here, yet the caller still receives it as Failed.
      if (outcome.result.busy()) return false;
      std::string words = outcome.result.outcome == meter::Outcome::ProgrammerFailed
                              ? outcome.result.what
                              : meter::Describe(outcome.result, session_.lookup());
      // An absent link gets its detail in parentheses after the general words; for
      // ProgrammerFailed the detail already is the whole message.
      if (!outcome.result.what.empty() && outcome.result.outcome == meter::Outcome::LinkAbsent)
        words += " (" + outcome.result.what + ")";
      session_.Say(words + "\r\n\r\n" + WayBack(outcome), kAppTitle, Icon::Warning);
      return false;
    }
    if (!outcome.logError.empty()) session_.Say(outcome.logError, kAppTitle, Icon::Warning);
    std::string words = "The unfinished update of the meter " +
                        meter::UniqueIdText(static_cast<std::uint32_t>(id_)) +
                        " is finished: it runs firmware " + meter::VersionText(session_.params()) + ".";
    // Only Restored lists the differences; any other fate is reported as settings kept.
    if (outcome.settings == meter::SettingsFate::Restored)
      words += "\r\n\r\n" + session_.LookupMessage(config::keys::kSettingsRestored) +
               DifferenceLines(outcome.differences);
    else
      words += "\r\n\r\n" + session_.LookupMessage(config::keys::kSettingsKept);
    session_.Say(words, kAppTitle, Icon::Information);
    return true;
  }

  Session& session_;
  std::int32_t id_;
  bool inBootloader_;
  meter::UpdateJournal journal_;
  std::function<meter::OperationResult()> read_;
};

}  // namespace

std::optional<meter::UpdateJournal> UnfinishedUpdateOf(const Session& session, std::int32_t uniqueId) {
  return meter::UnfinishedUpdate(JournalOf(session, uniqueId));
}

// NothingToFinish comes back without a question or message, so a caller can go on as usual. Failed
// covers a failed read, a refused plan, a busy result and a failed update alike.
FinishChoice OfferToFinish(Session& session, std::int32_t uniqueId, bool inBootloader,
                           std::function<meter::OperationResult()> read) {
  const auto journal = UnfinishedUpdateOf(session, uniqueId);
  if (!journal) return FinishChoice::NothingToFinish;
  const std::string question =
      "The last firmware update of the meter " + meter::UniqueIdText(static_cast<std::uint32_t>(uniqueId)) +
      " did not finish (it stopped after " + std::string(meter::Describe(journal->step)) +
      ").\r\nIts settings from before the update are in the backup " + journal->backup.string() +
      ".\r\n\r\nFinish the update now with " + journal->hexFile.string() + "?";
  // Any answer but Yes declines, and this function has not used the meter by then.
  if (session.Say(question, kAppTitle, Icon::Question, Buttons::YesNo) != Answer::Yes)
    return FinishChoice::Declined;
  return Finishing(session, uniqueId, inBootloader, *journal, std::move(read)).Run() ? FinishChoice::Finished
                                                                                     : FinishChoice::Failed;
}

// Looks at the journal again after the run, so the advice matches what the run left behind. The
// result is empty when the outcome names no journal or the file no longer holds an unfinished
// update.
std::string WayBack(const meter::UpdateOutcome& outcome) {
  if (outcome.journal.empty()) return {};
  const auto journal = meter::UnfinishedUpdate(outcome.journal);
  if (!journal) return {};
  return WayBackOf(static_cast<std::int32_t>(journal->uniqueId), *journal);
}

// The same advice for a caller that has only the meter's id and no outcome; empty when nothing is
// unfinished.
std::string WayBackOfMeter(const Session& session, std::int32_t uniqueId) {
  const auto journal = UnfinishedUpdateOf(session, uniqueId);
  return journal ? WayBackOf(uniqueId, *journal) : std::string();
}

void SayJournalError(Session& session, const meter::UpdateOutcome& outcome) {
  if (outcome.journalError.empty()) return;
  std::string words = "The update's journal could not be written: " + outcome.journalError +
                      ".\r\nNo program can tell from it how far this update got.";
  // The advice from WayBack depends on a journal, so this message names the backup itself when the
  // outcome has one.
  if (!outcome.backup.empty())
    words += "\r\nThe settings from before the update are in the backup " + outcome.backup.string() + ".";
  session.Say(words, kAppTitle, Icon::Warning);
}

}  // namespace app
