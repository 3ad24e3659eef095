// The HEX loader on any bytes: the checking pass never fails but by a code,
// and a file it accepts splits into well-formed row lines that read back.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "programmer/core/hex_file.h"
#include "programmer/core/row_file.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

void CheckRows(const std::string& text, int expectedRows) {
  std::istringstream lines(text);
  std::string line;
  int rows = 0;
  while (std::getline(lines, line)) {
    Require(line.size() == 56 && line.back() == '\r');
    line.pop_back();
    Require(line.back() == ' ');
    const auto row = programmer::ParseRowLine(line);
    Require(row.has_value() && row->address % 16 == 0);
    ++rows;
  }
  Require(expectedRows < 0 || rows == expectedRows);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::istringstream check(text);
  const int code = programmer::CheckHexStream(check);
  Require(code == programmer::kHexOk || code == programmer::kHexEmpty ||
          code == programmer::kHexBadChecksum || code == programmer::kHexBadLine ||
          code == programmer::kHexNoEndRecord);
  if (code != programmer::kHexOk) return 0;
  std::istringstream in(text);
  std::ostringstream prog, ee, userId, config;
  programmer::SplitFailure failure;
  const int rows = programmer::SplitHexStream(in, {&prog, &ee, &userId, &config}, failure);
  if (rows < 0) {
    // Only a record beyond the row buffer fails a checked file.
    Require(failure.step == programmer::kStepRecordRead);
    return 0;
  }
  CheckRows(prog.str(), rows);
  CheckRows(ee.str(), -1);
  CheckRows(userId.str(), -1);
  CheckRows(config.str(), -1);
  return 0;
}
