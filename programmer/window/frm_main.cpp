#include "programmer/window/frm_main.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QTimer>
#include <QVBoxLayout>

#include "programmer/core/startup.h"

namespace programmer {

frmMain::frmMain(Settings settings, Bootloader& boot, platform::Prompter& prompter, platform::Clock& clock,
                 std::ostream& trace, QWidget* parent)
    : QWidget(parent),
      settings_(std::move(settings)),
      boot_(boot),
      prompter_(prompter),
      clock_(clock),
      trace_(trace),
      txtOpStatus(new QLabel(this)),
      ProgressBar1(new QProgressBar(this)) {
  setObjectName("frmMain");
  setWindowTitle("Programmation");
  txtOpStatus->setObjectName("txtOpStatus");
  txtOpStatus->setFrameShape(QFrame::Panel);
  txtOpStatus->setFrameShadow(QFrame::Sunken);
  txtOpStatus->setMinimumWidth(360);
  ProgressBar1->setObjectName("ProgressBar1");
  ProgressBar1->setTextVisible(false);
  ProgressBar1->setVisible(false);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(txtOpStatus);
  layout->addWidget(ProgressBar1);
}

void frmMain::setStatus(const std::string& text) {
  txtOpStatus->setText(QString::fromStdString(text));
}

void frmMain::setProgressVisible(bool visible) {
  ProgressBar1->setVisible(visible);
}

void frmMain::setProgressRange(int maximum) {
  ProgressBar1->setRange(0, maximum);
}

void frmMain::setProgressValue(int value) {
  ProgressBar1->setValue(value);
}

void frmMain::processEvents() {
  QCoreApplication::processEvents();
}

void frmMain::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (started_) return;
  started_ = true;
  // Once the window is on the screen, not inside its show event.
  QTimer::singleShot(0, this, &frmMain::RunOnce);
}

void frmMain::closeEvent(QCloseEvent* event) {
  if (!closable_) {
    // Erasing or programming: stopping now would leave the device without
    // firmware. The sequence waits while the message is shown, and the window
    // closes by itself at its end.
    event->ignore();
    if (refusing_) return;
    refusing_ = true;
    prompter_.show(ProgrammerMessage(kCloseRefused, platform::Icon::Warning));
    refusing_ = false;
    return;
  }
  // Closing in the middle of the sequence stops it at its next wait or loop,
  // which closes the connection to the device.
  closed_ = true;
  event->accept();
}

void frmMain::RunOnce() {
  outcome_ = RunSequence({settings_, boot_, prompter_, clock_, *this}, trace_);
  close();
  emit finished();
}

}  // namespace programmer
