/*
 * Turns the text lines of a row file into addresses and bytes, and can merge rows that share an
 * address. One bad line makes ReadRowFile drop the whole file, while an empty file gives an empty
 * list.
 */
#include "programmer/core/row_file.h"

#include <fstream>
#include <map>

namespace programmer {

namespace {
int HexNibble(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}
}  // namespace

std::optional<Row> ParseRowLine(const std::string& line) {
  // Six address digits and 16 groups of a blank and two digits make 54 characters; text after them
  // is ignored.
  if (line.size() < 6 + 16 * 3) return std::nullopt;
  Row row;
  for (std::size_t i = 0; i < 6; ++i) {
    const int nibble = HexNibble(line[i]);
    if (nibble < 0) return std::nullopt;
    row.address = row.address * 16 + static_cast<std::uint32_t>(nibble);
  }
  for (std::size_t i = 0; i < 16; ++i) {
    // Byte 0 has its digits at 7 and 8 after the blank at 6, byte 15 at 52 and 53.
    const std::size_t at = 7 + 3 * i;
    const int high = HexNibble(line[at]);
    const int low = HexNibble(line[at + 1]);
    if (line[at - 1] != ' ' || high < 0 || low < 0) return std::nullopt;
    row.bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
  }
  return row;
}

std::optional<std::vector<Row>> ReadRowFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<Row> rows;
  std::string line;
  while (std::getline(in, line)) {
    // Binary mode leaves the carriage return of a CRLF line in place.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const auto row = ParseRowLine(line);
    if (!row) return std::nullopt;
    rows.push_back(*row);
  }
  if (in.bad()) return std::nullopt;
  return rows;
}

std::vector<Row> MergedImage(const std::vector<Row>& rows) {
  // The map also sorts the result by address, whatever the order of the input.
  std::map<std::uint32_t, Row> byAddress;
  for (const Row& row : rows) {
    auto [at, inserted] = byAddress.emplace(row.address, row);
    if (inserted) continue;
    for (std::size_t i = 0; i < 16; ++i) at->second.bytes[i] &= row.bytes[i];
  }
  std::vector<Row> merged;
  merged.reserve(byAddress.size());
  for (const auto& [address, row] : byAddress) merged.push_back(row);
  return merged;
}

}  // namespace programmer
