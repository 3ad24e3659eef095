#pragma once
// CaptureScreen, the "Update Warning" window: it shows a picture of the user
// screen taken when it opened, so that the settings can be kept as a BMP
// file before an update overwrites them, and starts the update.
#include <QDialog>

#include "config/message_keys.h"

class QLabel;
class QPushButton;

namespace app {

class SecondScreen;
class Session;

class CaptureScreen : public QDialog {
  Q_OBJECT
 public:
  CaptureScreen(Session& session, SecondScreen& userScreen, QWidget* parent = nullptr);

  // Opens the window over the user screen, modal, until "Exit".
  static void ShowModal(Session& session, SecondScreen& userScreen);

  QLabel* Label1 = nullptr;
  QPushButton* CommandUpdate = nullptr;
  QPushButton* Command1 = nullptr;
  QPushButton* Sortir = nullptr;
  QLabel* Picture1 = nullptr;

 public slots:
  void CommandUpdate_Click();
  void Command1_Click();
  void Sortir_Click();

 private:
  void BuildWindow();
  void Form_Load();

  Session& session_;
  SecondScreen& user_;
  bool updating_ = false;
};

// Message key of a picture that could not be written.
inline constexpr const char* kPictureNotSaved = config::keys::kPictureNotSaved;

}  // namespace app
