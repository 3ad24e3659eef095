/*
 * Builds the services the windows share and carries the rules for talking to a meter through them.
 * A window first takes the meter's lock with OwnMeter, then runs its changes through RecordChange
 * or ReadThenRecord and passes the outcome to Report, which puts a failure into words. Message
 * boxes go through Say. Timer ticks and message boxes share the link's busy state, so a tick stays
 * out while an exchange or a held box is open.
 */
#include "app/session.h"

#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <exception>
#include <iostream>

#include "app/exchange_progress.h"
#include "config/config_location.h"
#include "config/localised_lookup.h"
#include "config/message_keys.h"
#include "meter/unique_id_text.h"
#include "meter/version.h"

namespace app {

namespace {}  // namespace

// Members are initialised in the order the class declares them, whatever this list says: lookup_
// is built from config_, and connection_ is handed lookup_, link_ and clock_, so those
// declarations must stay ahead of it.
Session::Session(const Environment& environment)
    : prompter_(environment.prompter),
      clock_(environment.clock),
      runner_(environment.runner),
      link_(environment.link),
      folder_(environment.folder),
      config_(config::ConfigFor(environment.folder)),
      tables_(environment.folder),
      lookup_(config::LocalisedLookup(config_)),
      connection_(std::make_unique<meter::MeterConnection>(state, prompter_, lookup_, link_, clock_)),
      progress_(std::make_unique<ExchangeProgress>([this]() -> QWidget* {
        // Chosen at each call, because both window pointers are still null while the session is
        // being built.
        if (userScreen != nullptr && userScreen->isVisible()) return userScreen;
        return mainWindow;
      })) {
  operations().SetProgress([this](const meter::OperationProgress& step) { progress_->Report(step); });
}

// Defined here because the header only forward-declares ExchangeProgress, and unique_ptr needs the
// complete type to delete it.
Session::~Session() = default;

meter::ChangeRecords Session::records() const {
  return {meter::BackupStore(), meter::OperationsLog(meter::DefaultOperationsLogPath()),
          meter::program::kDorvane, lookup_, valueNames()};
}

// The signed id is compared as unsigned, so -1 matches a lock on 4294967295.
bool Session::HoldsMeter(std::int32_t uniqueId) const {
  return owner_.held() && owner_.uniqueId() == static_cast<std::uint32_t>(uniqueId);
}

// An empty result means only that another program holds the meter. A lock in the Failed state is
// still returned, so callers go on with it.
std::optional<platform::MeterLock> Session::LockMeter(std::int32_t uniqueId) {
  const auto id = static_cast<std::uint32_t>(uniqueId);
  auto lock = platform::MeterLock::Take(id, meter::program::kDorvane);
  if (lock.state() == platform::MeterLock::State::InUse) {
    Say("The meter " + meter::UniqueIdText(id) + " is in use by " + platform::Describe(lock.holder()) +
            ": nothing was sent to it.\r\n\r\nLet that program finish or disconnect from the meter, then "
            "choose "
            "the meter again.",
        kAppTitle, platform::Icon::Warning);
    return std::nullopt;
  }
  // A lock folder that cannot be used must not keep the technician from the
  // meter: the screens connect without the lock.
  if (lock.state() == platform::MeterLock::State::Failed)
    std::cerr << "dorvane: warning: " << lock.error() << "; another program could talk to the meter "
              << meter::UniqueIdText(id) << " at the same time" << std::endl;
  return lock;
}

bool Session::OwnMeter(std::int32_t uniqueId) {
  if (HoldsMeter(uniqueId)) return true;
  auto lock = LockMeter(uniqueId);
  if (!lock) return false;
  // The new lock replaces the old one only at this point, so a refusal above leaves owner_ as it
  // was.
  KeepMeterLock(std::move(*lock));
  return true;
}

std::string Session::LookupMessage(const std::string& key) const {
  return lookup_(config::keys::kEnglish, key, "");
}

bool Session::Report(const meter::OperationResult& result) {
  if (result.ok()) return true;
  if (result.busy()) return false;
  // A tick during this message box would meet the same failure and say it again.
  meter::Multiusb::Hold hold(usb());
  Say(meter::Describe(result, lookup_), kAppTitle, platform::Icon::Warning);
  return false;
}

meter::RecordedOutcome Session::RecordChange(std::string_view operation,
                                             const std::function<meter::ChangeOutcome()>& change,
                                             bool withBlock) {
  const meter::ChangeSubject subject{static_cast<std::uint32_t>(state.UsbId),
                                     meter::kDorvaneProductType,
                                     withBlock ? &params().ParamsLus : nullptr,
                                     {}};
  return meter::RecordChange(records(), operation, subject, clock_.wallTime(), change);
}

meter::RecordedOutcome Session::ReadThenRecord(std::string_view operation,
                                               const std::function<meter::ChangeOutcome()>& change) {
  meter::RecordedOutcome outcome;
  outcome.result = operations().ReadBlock();
  // Returning here keeps `change` from running, so a block that was not freshly read is neither
  // backed up nor written back.
  if (!outcome.result.ok()) return outcome;
  return RecordChange(operation, change);
}

// A change that succeeded but could not be logged shows one warning and still gives true; a failed
// one that also missed the log shows two and gives false.
bool Session::Report(const meter::RecordedOutcome& outcome) {
  if (!outcome.ran()) {
    Say(outcome.stopped + "\r\nNothing was sent to the meter.", kAppTitle, platform::Icon::Warning);
    return false;
  }
  const bool ok = Report(outcome.result);
  if (!outcome.logError.empty() && !outcome.result.busy()) {
    // The hold taken inside the other Report ended when it returned, so this second box needs its
    // own.
    meter::Multiusb::Hold hold(usb());
    Say("The operations log could not record this change: " + outcome.logError, kAppTitle,
        platform::Icon::Warning);
  }
  return ok;
}

void Session::ConnectTick(QTimer* timer, std::function<void()> tick) {
  // With the timer as context object, the connection ends when the timer is destroyed. The lambda
  // keeps `this`, so the session must outlive the timer.
  QObject::connect(timer, &QTimer::timeout, timer, [this, tick = std::move(tick)] {
    if (Busy() || progress_->Waiting()) return;
    ExchangeProgress::Tick quiet(*progress_);
    // Nothing may leave a tick into the event loop; the next tick tries again.
    try {
      tick();
    } catch (const std::exception& e) {
      std::cerr << "dorvane: a timer tick failed: " << e.what() << '\n';
    }
  });
}

platform::Answer Session::Say(const std::string& text, const std::string& caption, platform::Icon icon,
                              platform::Buttons buttons) {
  return prompter_.show({text, caption, icon, buttons});
}

}  // namespace app
