#pragma once
// The parts of the parameter block that a block read (LitParams) covers: the
// settings from byte 0 and the upper settings from byte 200. Backups,
// settings files, comparisons and restores hold and compare exactly these.
#include <array>

#include "meter/parameter_map.h"

namespace meter {

struct ByteRange {
  int first, last;  // both included
};

inline constexpr std::array kReadRanges{ByteRange{pm::kReadFirst, pm::kReadLast},
                                        ByteRange{pm::kUpperFirst, pm::kUpperLast}};

constexpr bool InReadRanges(int address) {
  for (const auto range : kReadRanges)
    if (address >= range.first && address <= range.last) return true;
  return false;
}

}  // namespace meter
