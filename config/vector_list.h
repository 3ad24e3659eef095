#pragma once
// A list held in memory: what the tests and the benchmarks fill in place of a
// screen's list control.
#include <string>
#include <vector>

#include "config/list_target.h"

namespace config {

class VectorList final : public ListTarget {
 public:
  struct Entry {
    std::string text;
    int itemData = 0;
  };

  explicit VectorList(bool sorted = false) : sorted_(sorted) {}

  void Clear() override { entries_.clear(); }
  void AddItem(const std::string& text, int itemData) override;
  std::string Text(int index) const override;
  void SetText(int index, const std::string& text) override;
  void RemoveItem(int index) override;
  int Count() const override { return static_cast<int>(entries_.size()); }

  int ItemData(int index) const;
  const std::vector<Entry>& Entries() const { return entries_; }
  std::vector<std::string> Texts() const;

 private:
  bool Has(int index) const { return index >= 0 && index < Count(); }

  bool sorted_;
  std::vector<Entry> entries_;
};

}  // namespace config
