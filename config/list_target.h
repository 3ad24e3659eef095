#pragma once
// The few list operations that filling the screens' drop-down lists needs. The
// Qt list controls implement it; `VectorList` holds the same entries in memory.
//
// A sorted list keeps every added entry in alphabetical order without regard to
// case (`ListOrderLess`); setting an entry's text does not move it, as with the
// screens' own controls.
#include <string>
#include <string_view>

namespace config {

class ListTarget {
 public:
  virtual ~ListTarget() = default;

  virtual void Clear() = 0;
  // Adds an entry at the end, or at its place in a sorted list, with a number
  // of the caller's (the item data).
  virtual void AddItem(const std::string& text, int itemData) = 0;
  // The entry's text; the empty text for a position that does not exist.
  virtual std::string Text(int index) const = 0;
  // Does nothing for a position that does not exist.
  virtual void SetText(int index, const std::string& text) = 0;
  // Does nothing for a position that does not exist.
  virtual void RemoveItem(int index) = 0;
  virtual int Count() const = 0;
};

// The order of a sorted list: byte order of the texts with ASCII letters
// folded to lower case. Entries that compare equal keep the order they were
// added in. The Qt lists sort with the same rule, so that the size lists drop
// the same entry everywhere.
bool ListOrderLess(std::string_view a, std::string_view b);

}  // namespace config
