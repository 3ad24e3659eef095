#pragma once
// A device's EEPROM kept in a file between runs of the simulator: the raw
// bytes, nothing else, so that a hex viewer shows the parameter block.
#include <filesystem>

#include "sim/model.h"

namespace sim {

// Fills `eeprom` from the file. False when there is no file; throws
// std::runtime_error when the file cannot be read or its size is not the
// EEPROM's (the file is then left as it is).
bool loadEeprom(const std::filesystem::path& file, Bytes& eeprom);

// Writes to a temporary file beside the target and renames it over the
// target, so that a crash leaves the old file or the new one, never half of
// one. Throws std::runtime_error.
void saveEeprom(const std::filesystem::path& file, const Bytes& eeprom);

}  // namespace sim
