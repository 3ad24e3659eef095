#include "meter/restore_write.h"

namespace meter {

ChangeOutcome WriteRestorePlan(MeterOperations& operations, ParameterBlock& block, const RestorePlan& plan) {
  block.ParamsAEcrire = plan.block.ParamsAEcrire;
  auto result = operations.WriteBlock(plan.NumeroSerie != 0 ? SerialNumber::Write : SerialNumber::Keep);
  if (result.ok()) result = operations.Reset();
  return {result, block.ParamsLus};
}

}  // namespace meter
