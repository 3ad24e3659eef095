#pragma once
// The programmer's window "Programmation": a status line over a progress bar.
// It runs the programming sequence once, when first shown, and closes at
// every end of it, which ends the program.
#include <QLabel>
#include <QProgressBar>
#include <QWidget>

#include "platform/clock.h"
#include "programmer/core/bootloader.h"
#include "programmer/core/programmer_view.h"
#include "programmer/core/sequence.h"
#include "programmer/core/settings.h"
#include "programmer/window/qt_prompter.h"

namespace programmer {

// Shown when the user tries to close the window while the flash is erased or
// programmed.
inline constexpr const char* kCloseRefused =
    "The flash is being erased and programmed: closing now would leave the device without firmware. "
    "The window closes by itself when programming ends.";

class frmMain : public QWidget, public ProgrammerView {
  Q_OBJECT

 public:
  frmMain(Settings settings, Bootloader& boot, platform::Prompter& prompter, platform::Clock& clock,
          std::ostream& trace, QWidget* parent = nullptr);

  // The settings that the later steps read back.
  std::int32_t UsbID() const { return settings_.UsbID; }
  bool OldMode() const { return settings_.OldMode; }
  bool TryBoth() const { return settings_.TryBoth; }

  // How the sequence ended; nothing while it has not run.
  std::optional<Outcome> outcome() const {
    return outcome_ ? std::optional<Outcome>(outcome_->outcome) : std::nullopt;
  }
  // The outcome with the stage the run reached.
  std::optional<SequenceResult> result() const { return outcome_; }

  void setStatus(const std::string& text) override;
  void setProgressVisible(bool visible) override;
  void setProgressRange(int maximum) override;
  void setProgressValue(int value) override;
  void processEvents() override;
  bool closed() const override { return closed_; }
  void setClosable(bool closable) override { closable_ = closable; }

 signals:
  void finished();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void RunOnce();

  Settings settings_;
  Bootloader& boot_;
  platform::Prompter& prompter_;
  platform::Clock& clock_;
  std::ostream& trace_;
  QLabel* txtOpStatus;
  QProgressBar* ProgressBar1;
  bool started_ = false;
  bool closed_ = false;
  bool closable_ = true;
  bool refusing_ = false;  // the refusal's message is on the screen
  std::optional<SequenceResult> outcome_;
};

}  // namespace programmer
