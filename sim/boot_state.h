#pragma once
// The chip's program flash and configuration bytes kept between runs of the
// simulator, beside the EEPROM's state file: ARDV_<ID>.flash (32768 bytes)
// and ARDV_<ID>.config (14 bytes), raw, so that a firmware programmed in one
// run is there in the next.
#include <cstdint>
#include <filesystem>

#include "sim/model.h"

namespace sim {

// What the files hold, as last read or written; empty before the first.
struct SavedChip {
  Bytes flash;
  Bytes config;
};

std::filesystem::path flashFilePath(const std::filesystem::path& stateDirectory, std::uint32_t id);
std::filesystem::path configFilePath(const std::filesystem::path& stateDirectory, std::uint32_t id);

// Fills the memory's flash and configuration from the files that exist.
// Throws std::runtime_error for a file that cannot be read or has the wrong
// size; the memory is then left as it was.
SavedChip loadChipState(const std::filesystem::path& stateDirectory, std::uint32_t id, Memory& memory);

// Writes each part that differs from `saved` (each file replaced whole,
// through a temporary file) and notes it in `saved`. Throws std::runtime_error.
void saveChipState(const std::filesystem::path& stateDirectory, std::uint32_t id, const Memory& memory,
                   SavedChip& saved);

}  // namespace sim
