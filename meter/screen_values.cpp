/*
 * Holds texts, lists and ticks in three separate maps, so one name can have an entry in each. A
 * setter replaces whatever the name held before, and a getter answers an unknown name with a
 * neutral value instead of adding an entry.
 */
#include "meter/screen_values.h"

namespace meter {

void ScreenValues::SetText(std::string_view name, std::string text) {
  texts_.insert_or_assign(std::string(name), std::move(text));
}

std::string ScreenValues::Text(std::string_view name) const {
  const auto it = texts_.find(name);
  return it == texts_.end() ? std::string() : it->second;
}

void ScreenValues::SetList(std::string_view name, std::vector<std::string> entries, int selected) {
  lists_.insert_or_assign(std::string(name), List{std::move(entries), selected});
}

const ScreenValues::List* ScreenValues::FindList(std::string_view name) const {
  const auto it = lists_.find(name);
  return it == lists_.end() ? nullptr : &it->second;
}

int ScreenValues::Selected(std::string_view name) const {
  const List* list = FindList(name);
  return list ? list->selected : -1;
}

std::string ScreenValues::Entry(std::string_view name, int index) const {
  const List* list = FindList(name);
  // The test for a negative index comes before the cast: Selected gives -1 for an unknown list,
  // which SelectedEntry passes on here, and as a size_t it would be a huge number.
  if (!list || index < 0 || static_cast<std::size_t>(index) >= list->entries.size()) return {};
  return list->entries[static_cast<std::size_t>(index)];
}

int ScreenValues::Count(std::string_view name) const {
  const List* list = FindList(name);
  return list ? static_cast<int>(list->entries.size()) : 0;
}

void ScreenValues::SetChecked(std::string_view name, bool checked) {
  checks_.insert_or_assign(std::string(name), checked);
}

bool ScreenValues::Checked(std::string_view name) const {
  const auto it = checks_.find(name);
  return it != checks_.end() && it->second;
}

}  // namespace meter
