#pragma once
// Which behaviour each simulated device gets, by its product type.
#include "sim/model.h"

namespace sim {

ModelFactory standardModels();

}  // namespace sim
