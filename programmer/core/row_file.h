#pragma once
// The row lines of a region file read back: a six-digit address and 16 bytes.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace programmer {

struct Row {
  std::uint32_t address = 0;  // byte address of the row's first byte
  std::array<std::uint8_t, 16> bytes{};
};

// Nothing when the line is not a row line.
std::optional<Row> ParseRowLine(const std::string& line);

// Every row of a region file in file order; nothing when the file cannot be
// read or holds a line that is not a row line.
std::optional<std::vector<Row>> ReadRowFile(const std::filesystem::path& file);

// What the flash holds once every row is written: writing can only clear bits,
// so two rows with one address (each 0xFF where the other holds data) combine.
std::vector<Row> MergedImage(const std::vector<Row>& rows);

}  // namespace programmer
