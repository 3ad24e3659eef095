#pragma once
// What the screens show, by the object name of the control that shows it: a
// box's or a label's text, a list's entries and its selection. The
// maintenance screen keeps it up to date as it fills its controls and as its
// user changes them; the other windows read it instead of that screen's
// controls.
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace meter {

class ScreenValues {
 public:
  void SetText(std::string_view name, std::string text);
  // The text shown by `name`; empty when nothing is shown there.
  std::string Text(std::string_view name) const;

  void SetList(std::string_view name, std::vector<std::string> entries, int selected);
  // The list's selection; -1 when the list is empty or has none.
  int Selected(std::string_view name) const;
  // The list's entry at `index`; empty when there is no such entry.
  std::string Entry(std::string_view name, int index) const;
  std::string SelectedEntry(std::string_view name) const { return Entry(name, Selected(name)); }
  int Count(std::string_view name) const;

  void SetChecked(std::string_view name, bool checked);
  // Whether the check box `name` is ticked; false when it is not shown.
  bool Checked(std::string_view name) const;

 private:
  struct List {
    std::vector<std::string> entries;
    int selected = -1;
  };
  const List* FindList(std::string_view name) const;

  std::map<std::string, std::string, std::less<>> texts_;
  std::map<std::string, List, std::less<>> lists_;
  std::map<std::string, bool, std::less<>> checks_;
};

}  // namespace meter
