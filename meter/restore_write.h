#pragma once
// Writing a restore plan to the meter, the same from either program: the
// plan's block through the operation layer (read back and compared), then the
// reset at which the firmware takes its new settings, as after "Write
// Parameters", and a read of the block after the reset: the restore is done
// only when the settings held through it (NotVerified names each byte that
// changed). Meant as the change of a recorded change (RecordChange).
#include "meter/meter_operations.h"
#include "meter/recorded_change.h"
#include "meter/restore_plan.h"

namespace meter {

// `block` is the image that `operations` works on; afterwards its ParamsLus
// holds what the meter read back last.
ChangeOutcome WriteRestorePlan(MeterOperations& operations, ParameterBlock& block, const RestorePlan& plan);

}  // namespace meter
