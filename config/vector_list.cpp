/*
 * Keeps the entries in one vector, in order of arrival or, when sorted, by text without regard to
 * case. An index outside the list reads as empty text or 0 and changes nothing.
 */
#include "config/vector_list.h"

#include <algorithm>

#include "config/text_compare.h"

namespace config {

bool ListOrderLess(std::string_view a, std::string_view b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return AsciiLower(x) < AsciiLower(y); });
}

void VectorList::AddItem(const std::string& text, int itemData) {
  auto at = entries_.end();
  if (sorted_) {
    // upper_bound puts a text behind its equals, so these keep their order of arrival. The order
    // is by character: "10" comes before "9".
    at = std::upper_bound(entries_.begin(), entries_.end(), text,
                          [](const std::string& t, const Entry& e) { return ListOrderLess(t, e.text); });
  }
  entries_.insert(at, Entry{text, itemData});
}

std::string VectorList::Text(int index) const {
  return Has(index) ? entries_[index].text : std::string();
}

void VectorList::SetText(int index, const std::string& text) {
  // The entry keeps its place even in a sorted list; DonneListeTailles marks entries by index and
  // relies on that.
  if (Has(index)) entries_[index].text = text;
}

void VectorList::RemoveItem(int index) {
  if (Has(index)) entries_.erase(entries_.begin() + index);
}

int VectorList::ItemData(int index) const {
  return Has(index) ? entries_[index].itemData : 0;
}

std::vector<std::string> VectorList::Texts() const {
  std::vector<std::string> texts;
  texts.reserve(entries_.size());
  for (const auto& e : entries_) texts.push_back(e.text);
  return texts;
}

}  // namespace config
