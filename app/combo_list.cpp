/*
 * Adapts a QComboBox to the interface through which the valve tables fill a list. ComboList makes
 * its changes with the combo's signals blocked and ends by calling the callback, if there is one.
 * SelectEntry works the other way round and makes sure the handlers do run. AfficheComboTaille
 * joins the two sides: it asks the tables whether a sheet has sizes and lets them fill the list.
 */
#include "app/combo_list.h"

#include <QSignalBlocker>

namespace app {
namespace {
constexpr const char* kSortedProperty = "dorvaneSorted";
}

void MarkSorted(QComboBox* combo) {
  combo->setProperty(kSortedProperty, true);
}

std::string SelectedText(const QComboBox* combo) {
  return combo->currentIndex() < 0 ? std::string() : combo->currentText().toStdString();
}

ComboList::ComboList(QComboBox* combo, std::function<void()> changed)
    : combo_(combo), changed_(std::move(changed)) {}

bool ComboList::Sorted() const {
  return combo_->property(kSortedProperty).toBool();
}

void ComboList::Clear() {
  QSignalBlocker block(combo_);
  combo_->clear();
  combo_->setCurrentIndex(-1);
  Changed();
}

void ComboList::AddItem(const std::string& text, int itemData) {
  QSignalBlocker block(combo_);
  const int selected = combo_->currentIndex();
  int at = Count();
  if (Sorted()) {
    // The entry goes before the first one it sorts ahead of, so a text of equal rank lands after
    // those already there.
    at = 0;
    while (at < Count() && !config::ListOrderLess(text, Text(at))) ++at;
  }
  combo_->insertItem(at, QString::fromStdString(text), itemData);
  // Qt can select an entry by itself when the list was empty, so even "none" is set again. With
  // entry 2 selected, an insertion at 1 or 2 moves the selection to 3, and one at 3 leaves it at
  // 2.
  combo_->setCurrentIndex(selected < 0 ? -1 : (at <= selected ? selected + 1 : selected));
  Changed();
}

std::string ComboList::Text(int index) const {
  return Has(index) ? combo_->itemText(index).toStdString() : std::string();
}

void ComboList::SetText(int index, const std::string& text) {
  if (!Has(index)) return;
  QSignalBlocker block(combo_);
  combo_->setItemText(index, QString::fromStdString(text));
  Changed();
}

void ComboList::RemoveItem(int index) {
  if (!Has(index)) return;
  QSignalBlocker block(combo_);
  const int selected = combo_->currentIndex();
  combo_->removeItem(index);
  // Removing the selected entry leaves none selected, not a neighbour. With 3 selected, removing 1
  // gives 2 and removing 4 leaves 3.
  combo_->setCurrentIndex(index == selected ? -1 : (index < selected ? selected - 1 : selected));
  Changed();
}

int ComboList::Count() const {
  return combo_->count();
}

void SelectEntry(QComboBox* list, int index) {
  if (list->currentIndex() == index) {
    // Qt reports only changes; a program's selection of the same entry runs
    // the handling all the same.
    emit list->currentIndexChanged(index);
  } else {
    list->setCurrentIndex(index);
  }
}

bool AfficheComboTaille(const config::XMLCoefAccess& tables, QComboBox* sizes, bool US, bool Construit,
                        const std::string& NomFeuille, const std::function<void()>& changed) {
  // The column heading that marks a table as having sizes.
  if (tables.DonneColonne(US, "Size", NomFeuille) == -1) {
    // Entries from an earlier table stay in the disabled list.
    sizes->setEnabled(false);
    return false;
  }
  sizes->setEnabled(true);
  if (Construit) {
    ComboList list(sizes, changed);
    tables.DonneListeTailles(US, true, list, "");
  }
  return true;
}

}  // namespace app
