#pragma once
// The screens' drop-down lists as the configuration layer fills them. Filling
// a list never counts as a pick: no handler runs, and the selection stays on
// the entry it was on (none stays none), as with the meter's original lists.
// A sorted list places each added entry in the order of config::ListOrderLess.
#include <QComboBox>

#include <functional>
#include <string>

#include "config/list_target.h"
#include "config/xml_coef_access.h"

namespace app {

class ComboList final : public config::ListTarget {
 public:
  // `changed`, when given, is told after each change: the filling runs with
  // the list's signals held back, so whoever mirrors the list hears it here.
  explicit ComboList(QComboBox* combo, std::function<void()> changed = {});

  void Clear() override;
  void AddItem(const std::string& text, int itemData) override;
  std::string Text(int index) const override;
  void SetText(int index, const std::string& text) override;
  void RemoveItem(int index) override;
  int Count() const override;

 private:
  bool Has(int index) const { return index >= 0 && index < Count(); }
  bool Sorted() const;

  void Changed() const {
    if (changed_) changed_();
  }

  QComboBox* combo_;
  std::function<void()> changed_;
};

// Marks a list as sorted (the size lists).
void MarkSorted(QComboBox* combo);

// A selection made by the program: runs the list's click handling even when
// the entry was already selected.
void SelectEntry(QComboBox* list, int index);

// The selected entry's text, or empty.
std::string SelectedText(const QComboBox* combo);

// A size list of the maintenance screen or the calibration dialog: enabled
// only when the table `NomFeuille` of the US or metric valve file has a
// "Size" column, and, with `Construit`, filled from it. True when enabled.
bool AfficheComboTaille(const config::XMLCoefAccess& tables, QComboBox* sizes, bool US, bool Construit,
                        const std::string& NomFeuille, const std::function<void()>& changed = {});

}  // namespace app
