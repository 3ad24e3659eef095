// The maintenance screen's part in the session's store of what the screens
// show: each of its boxes, labels and lists tells the store what it shows as
// the read fills it or its user changes it, so that the other windows read
// the store rather than this screen's controls.
#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include "app/combo_list.h"
#include "app/main_screen.h"
#include "app/session.h"
#include "app/widget_names.h"

namespace app {

void MainScreen::ConnectStore() {
  PublishAll();
  // Made before the handlers' connections, so that a handler that opens
  // another window finds the change already in the store.
  for (QLineEdit* box : findChildren<QLineEdit*>()) {
    if (box->objectName().isEmpty()) continue;
    connect(box, &QLineEdit::textChanged, this, [this, box] { PublishBox(box); });
  }
  for (QCheckBox* check : findChildren<QCheckBox*>()) {
    if (check->objectName().isEmpty()) continue;
    auto& store = session_.store;
    connect(check, &QCheckBox::toggled, this,
            [&store, check] { store.SetChecked(check->objectName().toStdString(), check->isChecked()); });
  }
  for (QComboBox* list : findChildren<QComboBox*>()) {
    if (list->objectName().isEmpty()) continue;
    const auto publish = [this, list] { PublishList(list); };
    connect(list, &QComboBox::currentIndexChanged, this, publish);
    QAbstractItemModel* model = list->model();
    connect(model, &QAbstractItemModel::rowsInserted, this, publish);
    connect(model, &QAbstractItemModel::rowsRemoved, this, publish);
    connect(model, &QAbstractItemModel::dataChanged, this, publish);
    connect(model, &QAbstractItemModel::modelReset, this, publish);
    connect(model, &QAbstractItemModel::layoutChanged, this, publish);
  }
}

void MainScreen::PublishAll() {
  // Only this window's controls: a dialog opened over it is a child too.
  const auto own = [this](const QWidget* w) { return !w->objectName().isEmpty() && w->window() == this; };
  for (const QLineEdit* box : findChildren<QLineEdit*>()) {
    if (own(box)) PublishBox(box);
  }
  for (const QLabel* label : findChildren<QLabel*>()) {
    if (own(label)) PublishLabel(label);
  }
  for (const QGroupBox* frame : findChildren<QGroupBox*>()) {
    if (own(frame)) session_.store.SetText(frame->objectName().toStdString(), frame->title().toStdString());
  }
  for (const QCheckBox* check : findChildren<QCheckBox*>()) {
    if (own(check)) session_.store.SetChecked(check->objectName().toStdString(), check->isChecked());
  }
  for (const QComboBox* list : findChildren<QComboBox*>()) {
    if (own(list)) PublishList(list);
  }
}

void MainScreen::PublishBox(const QLineEdit* box) {
  session_.store.SetText(box->objectName().toStdString(), box->text().toStdString());
}

void MainScreen::PublishLabel(const QLabel* label) {
  session_.store.SetText(label->objectName().toStdString(), label->text().toStdString());
}

void MainScreen::PublishList(const QComboBox* list) {
  std::vector<std::string> entries;
  entries.reserve(static_cast<std::size_t>(list->count()));
  for (int i = 0; i < list->count(); ++i) entries.push_back(list->itemText(i).toStdString());
  session_.store.SetList(list->objectName().toStdString(), std::move(entries), list->currentIndex());
}

ComboList MainScreen::ListOf(QComboBox* list) {
  // Another window's list filled through this screen is not this screen's.
  if (list->window() != this) return ComboList(list);
  // The filling holds the list's signals back; the store hears it here.
  return ComboList(list, [this, list] { PublishList(list); });
}

QComboBox* MainScreen::ListNamed(std::string_view name) const {
  const QString wanted = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
  // A dialog opened over this screen is a child too; its lists are not ours.
  for (QComboBox* list : findChildren<QComboBox*>(wanted)) {
    if (list->window() == this) return list;
  }
  return nullptr;
}

void MainScreen::SelectListEntry(std::string_view list, int index) {
  if (QComboBox* target = ListNamed(list)) SelectEntry(target, index);
}

void MainScreen::PickListEntry(std::string_view list, int index) {
  QComboBox* target = ListNamed(list);
  if (target == nullptr) return;
  SetTag(target, "0");
  SelectEntry(target, index);
}

void MainScreen::ShowInFront() {
  show();
  raise();
  activateWindow();
}

void MainScreen::HideScreen() {
  hide();
}

}  // namespace app
