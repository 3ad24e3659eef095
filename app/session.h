#pragma once
// What every window of the program reaches: the session state shared with the
// meter layer, the interfaces to people and time, the link session, the
// configuration file and the valve tables, and the main windows themselves.
// One instance lives for the whole run; the windows get it at construction.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/screen_state.h"
#include "config/config_file.h"
#include "config/xml_coef_access.h"
#include "meter/dorvane.h"
#include "meter/link_library.h"
#include "meter/message_lookup.h"
#include "meter/meter_connection.h"
#include "meter/meter_operations.h"
#include "meter/multiusb.h"
#include "meter/parameter_block.h"
#include "meter/readable_value.h"
#include "meter/recorded_change.h"
#include "meter/screen_values.h"
#include "platform/clock.h"
#include "platform/meter_lock.h"
#include "platform/process_runner.h"
#include "platform/prompter.h"
#include "trend/sample_store.h"

class QTimer;
class QWidget;

namespace app {

class ExchangeProgress;
class MainScreenActions;

// What the program hands in: the real implementations, or the tests' doubles.
struct Environment {
  platform::Prompter& prompter;
  platform::Clock& clock;
  platform::ProcessRunner& runner;
  meter::LinkLibrary& link;
  std::filesystem::path folder;  // config.xml, the valve tables, the programs
};

class Session {
 public:
  explicit Session(const Environment& environment);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // TimeOut, UsbId, connected, OnLoad, Code_Unite, Code_Unite_Second,
  // CommentaireTable, DateRazVolume, EquipementChange, VersionNumerique.
  ScreenState state;
  // What the screens show, by control name: the maintenance screen keeps it,
  // the other windows read it.
  meter::ScreenValues store;

  platform::Prompter& prompter() { return prompter_; }
  platform::Clock& clock() { return clock_; }
  platform::ProcessRunner& runner() { return runner_; }
  meter::LinkLibrary& link() { return link_; }
  meter::Multiusb& usb() { return connection_->usb(); }
  // The meter's command set on the selected meter, and the one parameter
  // block (ParamsLus, ParamsAEcrire, VariablesLues) both screens share.
  meter::Dorvane& meter() { return connection_->dorvane(); }
  meter::ParameterBlock& params() { return connection_->block(); }
  // The checked operations on the selected meter, over that block.
  meter::MeterOperations& operations() { return connection_->operations(); }
  // The windows' painting and status line while the meter talks; the
  // operations report to it.
  ExchangeProgress& progress() { return *progress_; }
  const meter::ParameterBlock& params() const { return connection_->block(); }
  const std::filesystem::path& folder() const { return folder_; }

  // config.xml (the user's copy when the program folder is read-only), read
  // afresh at every call.
  const config::ConfigFile& config() const { return config_; }
  const config::XMLCoefAccess& tables() const { return tables_; }
  // The unit and valve names that make the settings readable outside the
  // screens (comparison tables, the log).
  meter::ValueNames valueNames() const { return meter::ValueNamesFrom(config_, &tables_); }
  const meter::MessageLookup& lookup() const { return lookup_; }
  // LookupMessage("English", key, ""), in the language chosen in config.xml.
  std::string LookupMessage(const std::string& key) const;
  // A message box whose text is given as it stands.
  platform::Answer Say(const std::string& text, const std::string& caption,
                       platform::Icon icon = platform::Icon::None,
                       platform::Buttons buttons = platform::Buttons::Ok);

  // The maintenance screen as a window: built first, alive for the whole run;
  // the owner of the dialogs opened before the user screen exists.
  QWidget* mainWindow = nullptr;
  // Its actions, for the windows that ask it to read, write or end.
  MainScreenActions* mainActions = nullptr;
  // The user screen, once it exists. While there is none, the maintenance
  // screen is the program's window and its "Exit" ends the program.
  QWidget* userScreen = nullptr;
  // Set by the user screen: what the maintenance screen's "Exit" hands back
  // to it before hiding (the calibration points, the units label and the
  // description).
  std::function<void()> handBackToUserScreen;
  // Set by the production report: opens its window, modal, over `owner`.
  std::function<void(QWidget* owner)> openProductionReport;

  // The live values of the reading ticks, for the trend window; told to the
  // window, when there is one, as each tick adds its sample.
  trend::SampleStore trend;
  std::function<void()> trendRecorded;
  void RecordTrend(const trend::Sample& sample) {
    trend.Add(sample);
    if (trendRecorded) trendRecorded();
  }

  // The screens connect to meter `uniqueId`: takes its lock, for as long as
  // they stay connected to it (until another meter is chosen or the program
  // ends), and lets the previous meter's go. When another program holds it,
  // says who, keeps the previous meter and gives false: nothing may be sent
  // to that meter.
  bool OwnMeter(std::int32_t uniqueId);
  // The parts of OwnMeter, for a meter that is worked on before the screens
  // connect to it (programmed from its boot loader): the lock taken, or
  // nothing after saying who holds it; then the lock kept as the screens'.
  bool HoldsMeter(std::int32_t uniqueId) const;
  std::optional<platform::MeterLock> LockMeter(std::int32_t uniqueId);
  void KeepMeterLock(platform::MeterLock lock) { owner_ = std::move(lock); }

  // Shows the words of a failed operation, once, with a warning icon and the
  // application title; says nothing for a success or for an operation that
  // found the link busy. Gives whether the operation succeeded.
  bool Report(const meter::OperationResult& result);

  // Where this program's changes are recorded: the backup store under the
  // user's data folder and the operations log under the state folder, as the
  // XDG variables name them at the moment of asking.
  meter::ChangeRecords records() const;
  // Runs `change` on the selected meter as a recorded change: the block as
  // last read (ParamsLus, which the caller has just read through the
  // operations) is backed up first, and the log entry follows. Without
  // `withBlock` there is no backup and the log names no settings (a change
  // that stands on no block read, the volume reset).
  meter::RecordedOutcome RecordChange(std::string_view operation,
                                      const std::function<meter::ChangeOutcome()>& change,
                                      bool withBlock = true);
  // Reads the block through the operations, then runs `change` as a
  // recorded change on it. A failed read is the outcome, and nothing changed.
  meter::RecordedOutcome ReadThenRecord(std::string_view operation,
                                        const std::function<meter::ChangeOutcome()>& change);
  // Says why the change did not run (its backup), or the words of its failed
  // result, or that the log could not take the entry. Gives whether the
  // change ran and succeeded.
  bool Report(const meter::RecordedOutcome& outcome);

  // An exchange or an operation is under way (the link layer keeps the
  // count): its message box or its pause lets the event loop run.
  bool Busy() const { return connection_->usb().Busy(); }
  // Holds the link for a window's whole action, pauses between its
  // operations included, so that no timer tick comes in between.
  class BusyScope {
   public:
    explicit BusyScope(Session& session) : hold_(session.usb()) {}

   private:
    meter::Multiusb::Hold hold_;
  };
  // Runs `tick` at every timeout of `timer`, except while the link is busy
  // or a pause runs: then the tick does nothing and the next one tries again.
  void ConnectTick(QTimer* timer, std::function<void()> tick);

 private:
  platform::Prompter& prompter_;
  platform::Clock& clock_;
  platform::ProcessRunner& runner_;
  meter::LinkLibrary& link_;
  std::filesystem::path folder_;
  config::ConfigFile config_;
  config::XMLCoefAccess tables_;
  meter::MessageLookup lookup_;
  std::unique_ptr<meter::MeterConnection> connection_;
  std::unique_ptr<ExchangeProgress> progress_;
  platform::MeterLock owner_;
};

// The program's caption and the application title of its message boxes.
inline constexpr const char* kWindowCaption = "TARNEX R310 Dorvane";
inline constexpr const char* kAppTitle = "Dorvane";

}  // namespace app
