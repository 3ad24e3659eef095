#pragma once
// The settings-file actions of both screens: "Save Settings to File…",
// "Load Settings from File…" (the differences shown, written only after the
// user agrees, as a recorded change), "Compare with File…", "Open Backups
// Folder" and "Log of Operations…". Every question and table goes through the
// session's prompter.
#include <QObject>
#include <functional>
#include <optional>

#include "meter/operation_result.h"
#include "meter/settings_file.h"

class QMenu;

namespace app {

class Session;

class SettingsFileMenu : public QObject {
  Q_OBJECT
 public:
  // `reread` reads the meter again into the screen after a load.
  SettingsFileMenu(Session& session, std::function<meter::OperationResult()> reread, QObject* parent);

  // Adds the actions, named mnuSaveSettings, mnuLoadSettings,
  // mnuCompareSettings, mnuBackupsFolder and mnuOperationsLog.
  void AddTo(QMenu* menu);

  void Save();
  void Load();
  void Compare();
  void OpenBackupsFolder();
  void ShowLog();

 private:
  // The file the user picks, loaded; nothing after a cancel or a refusal (said).
  std::optional<meter::SettingsSnapshot> ChooseFile(const char* caption);
  // The meter's block into the session's images; false after a failure (said).
  bool ReadMeter();
  void Write(const meter::SettingsSnapshot& file);

  Session& session_;
  std::function<meter::OperationResult()> reread_;
};

}  // namespace app
