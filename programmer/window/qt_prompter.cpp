/*
 * Shows the programmer's message boxes and file dialogs through Qt, turning the platform's
 * strings, icons and filters into Qt's on the way in and the chosen path into a std::string on the
 * way out. Each dialog is modal and runs to its end inside the call, with parent_ as its parent. A
 * cancelled file dialog comes back as nullopt.
 */
#include "programmer/window/qt_prompter.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>

namespace programmer {

namespace {
QMessageBox::Icon QtIcon(platform::Icon icon) {
  switch (icon) {
    case platform::Icon::Information:
      return QMessageBox::Information;
    case platform::Icon::Warning:
      return QMessageBox::Warning;
    case platform::Icon::Critical:
      return QMessageBox::Critical;
    case platform::Icon::Question:
      return QMessageBox::Question;
    case platform::Icon::None:
      break;
  }
  return QMessageBox::NoIcon;
}
}  // namespace

platform::Answer QtPrompter::show(const platform::Message& message) {
  QMessageBox box(QtIcon(message.icon), QString::fromStdString(message.caption),
                  QString::fromStdString(message.text), QMessageBox::Ok, parent_);
  // The box has only an Ok button, so the answer is Ok however it is closed.
  box.exec();
  return platform::Answer::Ok;
}

QString QtPrompter::QtFilter(const std::string& filter) {
  const QStringList parts = QString::fromStdString(filter).split('|');
  QStringList entries;
  // Takes label and pattern in pairs; a last part without a partner is dropped, so an empty filter
  // gives an empty result.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString& text = parts[i];
    const QString pattern = QString(parts[i + 1]).replace(';', ' ');
    // Qt finds the patterns inside the brackets, parted by spaces: "Hex|*.hex;*.bin" becomes "Hex
    // (*.hex *.bin)".
    entries << (text.contains('(') ? text : text + " (" + pattern + ")");
  }
  return entries.join(";;");
}

std::optional<std::string> QtPrompter::openFile(const platform::FileDialog& dialog) {
  QFileDialog box(parent_, QString::fromStdString(dialog.caption), QString::fromStdString(dialog.startFolder),
                  QtFilter(dialog.filter));
  box.setFileMode(QFileDialog::ExistingFile);
  box.setAcceptMode(QFileDialog::AcceptOpen);
  if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty()) return std::nullopt;
  return box.selectedFiles().first().toStdString();
}

std::optional<std::string> QtPrompter::saveFile(const platform::FileDialog& dialog) {
  const QString path =
      QFileDialog::getSaveFileName(parent_, QString::fromStdString(dialog.caption),
                                   QString::fromStdString(dialog.startFolder), QtFilter(dialog.filter));
  if (path.isEmpty()) return std::nullopt;
  return path.toStdString();
}

}  // namespace programmer
