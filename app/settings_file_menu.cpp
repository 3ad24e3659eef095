/*
 * Moves settings between the meter and JSON files, and shows the backups folder and the log of
 * changes. Save, Compare and Load work on a fresh read that ReadMeter leaves in the session's
 * ParamsLus; Compare and Load pick the file before that read, so a cancel costs no exchange. Load
 * only plans and asks, while Write reads and plans again, writes as a recorded change and then has
 * the screen read the meter anew. A failed step is told to the user where it occurs, so the
 * callers just return.
 */
#include "app/settings_file_menu.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "app/maintenance_defaults.h"
#include "app/session.h"
#include "meter/readable_value.h"
#include "meter/restore_plan.h"
#include "meter/restore_write.h"
#include "meter/settings_compare.h"
#include "meter/unique_id_text.h"
#include "meter/version.h"
#include "platform/user_folders.h"

namespace app {
namespace {

constexpr const char* kSettingsFilter = "Settings files (*.json)|*.json";
constexpr const char* kSaveCaption = "Save Settings to File";
constexpr const char* kLoadCaption = "Load Settings from File";
constexpr const char* kCompareCaption = "Compare with File";
constexpr const char* kLogCaption = "Log of Operations";

// The rows of a comparison table, with the values as a technician reads them.
std::vector<std::vector<std::string>> Rows(const std::vector<meter::Difference>& differences) {
  std::vector<std::vector<std::string>> rows;
  // The order must match the Setting, Meter and File headings of both callers, which run
  // DescribeValues on the list first.
  for (const auto& d : differences) rows.push_back({d.name, d.leftText, d.rightText});
  return rows;
}

// Where the settings files are saved, and where the dialogs that open them
// start: made when missing.
std::filesystem::path SettingsFolder() {
  const auto folder = platform::UserDataFolder() / "settings";
  // A failure is dropped and the path returned all the same, since the folder only gives the
  // dialogs a place to start.
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  return folder;
}

// Puts a line break between the lines and none at the ends. An empty list gives an empty text,
// which Load relies on when a plan has no notes.
std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += (text.empty() ? "" : "\n") + line;
  return text;
}

// Shows the wait cursor for as long as the object lives. Qt keeps override cursors on a stack, so
// each set needs exactly one restore: the destructor gives it on every way out of the scope, and
// copying is barred because a copy would restore a second time.
class WaitCursor {
 public:
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

// Keeps a reference to the session, which must outlive this object, and its own callback, which
// Write calls after a successful write.
SettingsFileMenu::SettingsFileMenu(Session& session, std::function<meter::OperationResult()> reread,
                                   QObject* parent)
    : QObject(parent), session_(session), reread_(std::move(reread)) {}

void SettingsFileMenu::AddTo(QMenu* menu) {
  // The menu owns the action, and the connection is tied to this object as receiver, so it ends
  // when either of the two is destroyed.
  const auto add = [this, menu](const char* text, const char* name, void (SettingsFileMenu::*slot)()) {
    QAction* action = menu->addAction(QString::fromUtf8(text));
    action->setObjectName(name);
    connect(action, &QAction::triggered, this, slot);
  };
  menu->addSeparator();
  add("Save Settings to File\xE2\x80\xA6", "mnuSaveSettings", &SettingsFileMenu::Save);
  add("Load Settings from File\xE2\x80\xA6", "mnuLoadSettings", &SettingsFileMenu::Load);
  add("Compare with File\xE2\x80\xA6", "mnuCompareSettings", &SettingsFileMenu::Compare);
  menu->addSeparator();
  add("Open Backups Folder", "mnuBackupsFolder", &SettingsFileMenu::OpenBackupsFolder);
  add("Log of Operations\xE2\x80\xA6", "mnuOperationsLog", &SettingsFileMenu::ShowLog);
}

// The values in ParamsLus count as fresh only when this returns true, so callers stop on false.
bool SettingsFileMenu::ReadMeter() {
  Session::BusyScope busy(session_);
  WaitCursor wait;
  return session_.Report(session_.operations().ReadBlock());
}

std::optional<meter::SettingsSnapshot> SettingsFileMenu::ChooseFile(const char* caption) {
  const auto path = session_.prompter().openFile({caption, kSettingsFilter, SettingsFolder().string(), ""});
  if (!path) return std::nullopt;
  auto load = meter::ReadSettingsFile(*path);
  // A file of another product can be read without an error, so its type is checked here and made
  // an error that takes the same refusal path below.
  if (load.snapshot && load.snapshot->productType != meter::kDorvaneProductType) {
    load.error = "This file holds the settings of another product, not of a Dorvane meter.";
  }
  if (!load.error.empty()) {
    session_.Say(load.error + "\nNothing was written to the meter.", caption, platform::Icon::Warning);
    return std::nullopt;
  }
  return load.snapshot;
}

void SettingsFileMenu::Save() {
  if (!ReadMeter()) return;
  const auto id = static_cast<std::uint32_t>(session_.state.UsbId);
  // Built before the dialog opens, so the time in the file is that of the read and not of the
  // user's choice of a name.
  const auto snapshot = meter::MakeSnapshot(session_.params().ParamsLus, id, meter::kDorvaneProductType,
                                            session_.clock().wallTime());
  const auto path = session_.prompter().saveFile({kSaveCaption, kSettingsFilter, SettingsFolder().string(),
                                                  "Dorvane-" + meter::UniqueIdText(id) + ".json"});
  if (!path) return;
  // WriteSettingsFile returns the text of its error; an empty text means the file was written.
  if (auto error = meter::WriteSettingsFile(*path, snapshot); !error.empty()) {
    session_.Say(error, kSaveCaption, platform::Icon::Warning);
    return;
  }
  session_.Say("The meter's settings were saved to " + *path + ".", kSaveCaption,
               platform::Icon::Information);
}

// Compares the two blocks directly, without the restore plan that Load uses, and writes nothing to
// the meter.
void SettingsFileMenu::Compare() {
  const auto file = ChooseFile(kCompareCaption);
  if (!file || !ReadMeter()) return;
  auto differences = meter::CompareBlocks(session_.params().ParamsLus, file->block);
  meter::DescribeValues(differences, session_.params().ParamsLus, file->block, session_.valueNames());
  if (differences.empty()) {
    session_.Say("The meter holds the file's settings.", kCompareCaption, platform::Icon::Information);
    return;
  }
  session_.prompter().showTable({kCompareCaption,
                                 "The meter and the file differ in these settings:",
                                 {"Setting", "Meter", "File"},
                                 Rows(differences),
                                 "",
                                 platform::Buttons::Ok});
}

void SettingsFileMenu::Load() {
  const auto file = ChooseFile(kLoadCaption);
  if (!file || !ReadMeter()) return;
  MaintenanceDefaults defaults(session_);
  const auto plan = meter::PlanRestore(session_.params().ParamsLus, file->block, {}, defaults);
  if (plan.changes.empty()) {
    // The plan's notes are shown even when there is nothing to write. The break is added only
    // after notes, so without them the message does not begin with an empty line.
    session_.Say(Joined(plan.notes) + (plan.notes.empty() ? "" : "\n") +
                     "The meter already holds the file's settings.",
                 kLoadCaption, platform::Icon::Information);
    return;
  }
  std::vector<std::string> text = plan.notes;
  text.insert(text.begin(), "Writing the file would change these settings of the meter:");
  // A copy, because the plan is const and DescribeValues works on the list it is given.
  auto changes = plan.changes;
  // Both sides come from the plan's own block, not from the raw file, so the table shows what the
  // plan would write.
  meter::DescribeValues(changes, plan.block.ParamsLus, plan.block.ParamsAEcrire, session_.valueNames());
  const auto answer = session_.prompter().showTable({kLoadCaption,
                                                     Joined(text),
                                                     {"Setting", "Meter", "File"},
                                                     Rows(changes),
                                                     "Write the file's settings to the meter?",
                                                     platform::Buttons::YesNo});
  // Anything but Yes ends here with the meter unwritten.
  if (answer != platform::Answer::Yes) return;
  Write(*file);
}

void SettingsFileMenu::Write(const meter::SettingsSnapshot& file) {
  meter::RecordedOutcome outcome;
  {
    // The inner scope ends before Report, so the wait cursor is gone when a message comes up.
    Session::BusyScope busy(session_);
    WaitCursor wait;
    // The plan again, from a fresh read: the meter may have changed while
    // the user looked at the table.
    outcome.result = session_.operations().ReadBlock();
    // After a failed read, outcome keeps that failure and nothing is planned or written. Otherwise
    // the result of RecordChange replaces it, so the one Report below covers both cases.
    if (outcome.result.ok()) {
      auto& block = session_.params();
      MaintenanceDefaults defaults(session_);
      const auto plan = meter::PlanRestore(block.ParamsLus, file.block, {}, defaults);
      outcome = session_.RecordChange(meter::operation::kRestore, [&] {
        return meter::WriteRestorePlan(session_.operations(), block, plan);
      });
    }
  }
  if (!session_.Report(outcome)) return;
  session_.clock().pause(std::chrono::milliseconds(5000));
  // The screens show what the meter now holds.
  if (!session_.Report(reread_())) return;
  // Reached only when both the write and the reread have succeeded.
  session_.Say("The file's settings were written to the meter and verified.", kLoadCaption,
               platform::Icon::Information);
}

void SettingsFileMenu::OpenBackupsFolder() {
  const auto folder = session_.records().backups.root();
  std::error_code error;
  // Made first, so that there is a folder to open even before a backup exists. An error here skips
  // openFolder and leads to the same message.
  std::filesystem::create_directories(folder, error);
  if (error || !session_.prompter().openFolder(folder.string())) {
    session_.Say("Cannot open the backups folder " + folder.string() + ".", kAppTitle,
                 platform::Icon::Warning);
  }
}

// Goes by the id in the session's state and does not read the meter.
void SettingsFileMenu::ShowLog() {
  const auto id = static_cast<std::uint32_t>(session_.state.UsbId);
  const auto reading = session_.records().log.Read(id);
  if (!reading.error.empty()) {
    session_.Say(reading.error, kLogCaption, platform::Icon::Warning);
    return;
  }
  const auto names = session_.valueNames();
  std::vector<std::vector<std::string>> rows;
  for (const auto& entry : reading.entries) {
    std::string changes;
    // All changes of an entry share one cell, with "; " between them and none at the ends; an
    // entry without changes gets an empty cell.
    for (const auto& logged : entry.changes) {
      const auto change = meter::ReadableChange(logged, names);
      changes += (changes.empty() ? "" : "; ") + change.name + ": " + change.beforeText + " \xE2\x86\x92 " +
                 change.afterText;
    }
    // Seven cells, in the order of the headings below. The firmware is shown once when it stayed
    // the same, and as before and after when it changed.
    rows.push_back({meter::ReadableLogTime(entry.time), entry.program, entry.operation,
                    entry.done ? "done" : "failed: " + entry.reason,
                    entry.firmwareBefore == entry.firmwareAfter
                        ? entry.firmwareBefore
                        : entry.firmwareBefore + " \xE2\x86\x92 " + entry.firmwareAfter,
                    changes, entry.backupFile});
  }
  std::string text = "Changes made to meter " + meter::UniqueIdText(id) + ", newest first.";
  if (!reading.damagedLines.empty()) {
    text += " " + std::to_string(reading.damagedLines.size()) + " damaged line(s) of the log were skipped.";
  }
  session_.prompter().showTable(
      {kLogCaption,
       text,
       {"Time", "Program", "Operation", "Result", "Firmware", "Settings changed", "Backup"},
       rows,
       "",
       platform::Buttons::Ok});
}

}  // namespace app
