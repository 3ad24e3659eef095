#include "meter/restore_write.h"

#include <utility>
#include <vector>

#include "meter/parameter_map.h"
#include "meter/read_ranges.h"

namespace meter {

namespace {

// The bytes of the block read that a read after the reset finds different
// from what the write left on the meter before it.
std::vector<ByteMismatch> Changed(const BlockImage& written, const BlockImage& read) {
  std::vector<ByteMismatch> mismatches;
  for (const auto [first, last] : kReadRanges) {
    for (int i = first; i <= last; ++i) {
      const auto at = static_cast<std::size_t>(i);
      if (written[at] != read[at]) mismatches.push_back({i, ParameterAt(i), written[at], read[at]});
    }
  }
  return mismatches;
}

}  // namespace

ChangeOutcome WriteRestorePlan(MeterOperations& operations, ParameterBlock& block, const RestorePlan& plan) {
  block.ParamsAEcrire = plan.block.ParamsAEcrire;
  auto result = operations.WriteBlock(plan.NumeroSerie != 0 ? SerialNumber::Write : SerialNumber::Keep);
  if (!result.ok()) return {result, block.ParamsLus};
  const BlockImage verified = block.ParamsLus;
  result = operations.Reset();
  if (!result.ok()) return {result, verified};
  // The firmware takes its settings at the reset, and a request or a fault
  // there could replace them: only a read afterwards shows that they held.
  const int sentBefore = result.changesSent;
  result = operations.ReadBlock();
  result.changesSent += sentBefore;
  if (!result.ok()) return {result, verified};
  if (auto changed = Changed(verified, block.ParamsLus); !changed.empty()) {
    result.outcome = Outcome::NotVerified;
    result.mismatches = std::move(changed);
  }
  return {result, block.ParamsLus};
}

}  // namespace meter
