/*
 * Translates fault kinds to names and back through one table, so both directions agree.
 */
#include "sim/fault.h"

#include <stdexcept>

namespace sim {

namespace {

struct Named {
  FaultKind kind;
  const char* name;
};

// A kind left out of this table prints as "?" and cannot be parsed.
constexpr Named kNames[] = {
    {FaultKind::None, "none"},
    {FaultKind::SilentAfter, "silent-after"},
    {FaultKind::UnplugAfter, "unplug-after"},
    {FaultKind::Garbled, "garbled"},
    {FaultKind::Short, "short"},
    {FaultKind::Hang, "hang"},
    {FaultKind::StuckEeprom, "stuck-eeprom"},
};

}  // namespace

const char* faultKindName(FaultKind kind) {
  for (const auto& named : kNames) {
    if (named.kind == kind) return named.name;
  }
  return "?";
}

// The match is exact, including case. The message spells the names out by hand, so a new table
// entry must be added there as well.
FaultKind parseFaultKind(const std::string& name) {
  for (const auto& named : kNames) {
    if (name == named.name) return named.kind;
  }
  throw std::invalid_argument("unknown fault \"" + name +
                              "\" (none, silent-after, unplug-after, garbled, short, hang, stuck-eeprom)");
}

}  // namespace sim
