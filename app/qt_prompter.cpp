/*
 * Turns the program's own dialog requests into Qt dialogs and the results back into the program's
 * own answers. Icon, buttons, start path and filter are mapped on the way in; the dialog then runs
 * until the user closes it, and its result is mapped on the way out. Opening and saving share one
 * path: build the dialog, run it through the overridable Run, read the choice with Chosen. Nothing
 * is kept between calls.
 */
#include "app/qt_prompter.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>
#include <QUrl>

#include "app/table_dialog.h"

namespace app {
namespace {

QMessageBox::Icon ToQt(platform::Icon icon) {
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

QMessageBox::StandardButtons ToQt(platform::Buttons buttons) {
  switch (buttons) {
    case platform::Buttons::Ok:
      return QMessageBox::Ok;
    case platform::Buttons::OkCancel:
      return QMessageBox::Ok | QMessageBox::Cancel;
    case platform::Buttons::YesNo:
      return QMessageBox::Yes | QMessageBox::No;
    case platform::Buttons::YesNoCancel:
      return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case platform::Buttons::RetryCancel:
      return QMessageBox::Retry | QMessageBox::Cancel;
    case platform::Buttons::AbortRetryIgnore:
      return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
  }
  // Reached when no case matches; the box then still has a button to close it with.
  return QMessageBox::Ok;
}

platform::Answer FromQt(int button) {
  switch (button) {
    case QMessageBox::Ok:
      return platform::Answer::Ok;
    case QMessageBox::Yes:
      return platform::Answer::Yes;
    case QMessageBox::No:
      return platform::Answer::No;
    case QMessageBox::Retry:
      return platform::Answer::Retry;
    case QMessageBox::Abort:
      return platform::Answer::Abort;
    case QMessageBox::Ignore:
      return platform::Answer::Ignore;
    default:
      return platform::Answer::Cancel;  // Escape, Cancel, the close box
  }
}

std::optional<std::string> Chosen(const QFileDialog& box, int result) {
  if (result != QDialog::Accepted) return std::nullopt;
  // value(0) gives an empty string for an empty list, where indexing would go out of range. An
  // accepted dialog without a path then counts as cancelled.
  const QString path = box.selectedFiles().value(0);
  if (path.isEmpty()) return std::nullopt;
  return path.toStdString();
}

QString StartPath(const platform::FileDialog& dialog) {
  QString folder = QString::fromStdString(dialog.startFolder);
  QString name = QString::fromStdString(dialog.defaultName);
  // With both parts, "C:/data" and "a.hex" give "C:/data/a.hex". A lone name leaves the folder to
  // Qt, and a lone folder opens without a suggested name.
  if (folder.isEmpty()) return name;
  if (name.isEmpty()) return folder;
  return folder + '/' + name;
}

}  // namespace

std::string QtFileFilter(const std::string& pairs) {
  const QStringList parts = QString::fromStdString(pairs).split('|');
  QStringList filters;
  // Walks description and pattern in pairs: "Hex|*.hex;*.h86" becomes "Hex (*.hex *.h86)", since
  // Qt separates patterns by blanks. The test on i + 1 keeps an odd last part out of the loop.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString description = parts[i];
    const QString pattern = QString(parts[i + 1]).replace(';', ' ');
    if (!description.contains('(')) description += " (" + pattern + ")";
    filters << description;
  }
  // An odd last part is passed on as a filter of its own. The empty part that a closing '|' leaves
  // is dropped.
  if (parts.size() % 2 == 1 && !parts.back().isEmpty()) filters << parts.back();
  return filters.join(";;").toStdString();
}

platform::Answer QtPrompter::show(const platform::Message& message) {
  QMessageBox box(ToQt(message.icon), QString::fromStdString(message.caption),
                  QString::fromStdString(message.text), ToQt(message.buttons), QApplication::activeWindow());
  return FromQt(box.exec());
}

std::optional<std::string> QtPrompter::openFile(const platform::FileDialog& dialog) {
  QFileDialog box(QApplication::activeWindow(), QString::fromStdString(dialog.caption), StartPath(dialog),
                  QString::fromStdString(QtFileFilter(dialog.filter)));
  box.setFileMode(QFileDialog::ExistingFile);
  return Chosen(box, Run(box));
}

std::optional<std::string> QtPrompter::saveFile(const platform::FileDialog& dialog) {
  QFileDialog box(QApplication::activeWindow(), QString::fromStdString(dialog.caption), StartPath(dialog),
                  QString::fromStdString(QtFileFilter(dialog.filter)));
  box.setAcceptMode(QFileDialog::AcceptSave);
  // A file that will be appended to loses nothing, so the question about overwriting is left out
  // for it.
  box.setOption(QFileDialog::DontConfirmOverwrite, dialog.appends);
  return Chosen(box, Run(box));
}

platform::Answer QtPrompter::showTable(const platform::TableMessage& table) {
  TableDialog box(table, QApplication::activeWindow());
  box.exec();
  return box.answer();
}

bool QtPrompter::openFolder(const std::string& folder) {
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folder)));
}

int QtPrompter::Run(QFileDialog& box) {
  return box.exec();
}

}  // namespace app
