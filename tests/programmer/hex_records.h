/*
 * Builds HEX input and the row lines expected from it as text, with Data and Upper going through
 * Record, which works out the checksum.
 */
#pragma once
// Intel HEX records built with their checksums, for the loader's tests.
#include <cstdint>
#include <string>
#include <vector>

#include "programmer/core/text.h"

namespace programmer::testing {

// The checksum brings the sum of all the record's bytes to zero modulo 256. Type 1 with no data
// sums to 1 and gives FF, as in End. The last mask turns 0x100 into 00 when the sum is already
// zero.
inline std::string Record(std::uint8_t type, std::uint16_t offset, const std::vector<std::uint8_t>& data) {
  unsigned sum = static_cast<unsigned>(data.size()) + (offset >> 8) + (offset & 0xFF) + type;
  std::string text =
      ":" + HexDigits(static_cast<std::uint32_t>(data.size()), 2) + HexDigits(offset, 4) + HexDigits(type, 2);
  for (auto byte : data) {
    text += HexDigits(byte, 2);
    sum += byte;
  }
  return text + HexDigits((0x100 - (sum & 0xFF)) & 0xFF, 2) + "\r\n";
}

inline std::string Data(std::uint16_t offset, const std::vector<std::uint8_t>& data) {
  return Record(0x00, offset, data);
}
// The data is the upper 16 address bits, high byte first: 0x00F0 puts later records at 0xF00000
// and up.
inline std::string Upper(std::uint16_t upper) {
  return Record(0x04, 0, {static_cast<std::uint8_t>(upper >> 8), static_cast<std::uint8_t>(upper)});
}
inline std::string End() {
  return ":00000001FF\r\n";
}

// `n` bytes counting up from `first`.
inline std::vector<std::uint8_t> Bytes(int n, std::uint8_t first = 0) {
  std::vector<std::uint8_t> bytes;
  for (int i = 0; i < n; ++i) bytes.push_back(static_cast<std::uint8_t>(first + i));
  return bytes;
}

// A row line as the loader writes it.
inline std::string RowLine(std::uint32_t address, const std::vector<std::uint8_t>& bytes) {
  std::string line = HexDigits(address, 6) + " ";
  for (auto byte : bytes) line += HexDigits(byte, 2) + " ";
  return line + "\r\n";
}

}  // namespace programmer::testing
