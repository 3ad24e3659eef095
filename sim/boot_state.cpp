/*
 * Loads the chip's flash and configuration from raw files and saves them back when they change.
 * SavedChip links the two: loadChipState returns what the files hold, and saveChipState compares
 * the memory with it to decide what to write. The caller therefore has to keep that object and
 * pass it to each save.
 */
#include "sim/boot_state.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>

#include "sim/state_file.h"

namespace sim {

namespace {

std::filesystem::path named(const std::filesystem::path& directory, std::uint32_t id, const char* extension) {
  char name[48];
  // The id is padded to eight digits: 0x1A2B gives ARDV_00001A2B.flash.
  std::snprintf(name, sizeof name, "ARDV_%08X.%s", id, extension);
  return directory / name;
}

// A missing file gives nullopt, which is normal on a first run. A file that cannot be opened, or
// has another size, throws instead, so a truncated image does not reach the memory.
std::optional<Bytes> readExactly(const std::filesystem::path& file, std::size_t size, const char* what) {
  std::error_code error;
  if (!std::filesystem::exists(file, error)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read the state file " + file.string());
  Bytes content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw std::runtime_error("cannot read the state file " + file.string());
  if (content.size() != size) {
    throw std::runtime_error("the state file " + file.string() + " holds " + std::to_string(content.size()) +
                             " bytes, not the " + std::to_string(size) + " bytes of " + what);
  }
  return content;
}

}  // namespace

std::filesystem::path flashFilePath(const std::filesystem::path& stateDirectory, std::uint32_t id) {
  return named(stateDirectory, id, "flash");
}

std::filesystem::path configFilePath(const std::filesystem::path& stateDirectory, std::uint32_t id) {
  return named(stateDirectory, id, "config");
}

SavedChip loadChipState(const std::filesystem::path& stateDirectory, std::uint32_t id, Memory& memory) {
  // Both files are read before either is used, so a bad one changes nothing.
  auto flash = readExactly(flashFilePath(stateDirectory, id), memory.flash.size(), "the program flash");
  auto config =
      readExactly(configFilePath(stateDirectory, id), memory.config.size(), "the configuration bytes");
  SavedChip saved;
  // saved takes the bytes and the memory gets a copy of them. Without a file saved stays empty, so
  // the next save sees a difference and writes one.
  if (flash) memory.flash = saved.flash = std::move(*flash);
  if (config) memory.config = saved.config = std::move(*config);
  return saved;
}

void saveChipState(const std::filesystem::path& stateDirectory, std::uint32_t id, const Memory& memory,
                   SavedChip& saved) {
  // The EEPROM's writer replaces a file atomically whatever it holds.
  if (memory.flash != saved.flash) {
    saveEeprom(flashFilePath(stateDirectory, id), memory.flash);
    // Noted only after the write, so that a throw leaves the difference standing and the next call
    // tries again.
    saved.flash = memory.flash;
  }
  if (memory.config != saved.config) {
    saveEeprom(configFilePath(stateDirectory, id), memory.config);
    saved.config = memory.config;
  }
}

}  // namespace sim
