/*
 * Checks Intel HEX text and cuts it into 16-byte text rows sorted by memory region. CheckHexStream
 * must accept a text before SplitHexStream gets it, because the split does not sum the records
 * again. Both read through ReadLine and take their fields with ByteAt, whose -1 marks missing or
 * non-hexadecimal digits. In the split, Place picks the region and row address and FormatRow makes
 * the line that goes to that region's stream.
 */
#include "programmer/core/hex_file.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <istream>
#include <ostream>

#include "platform/utf8_path.h"

namespace programmer {

namespace {

// Sixteen rows of 16 bytes. A record can ask for more (start 15 plus 255 bytes is 270), so the
// split checks the end before it copies.
constexpr std::size_t kRowBufferSize = 256;
constexpr int kConversionError = EINVAL;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The byte of two hexadecimal digits at `at` (0-based), or -1.
int ByteAt(const std::string& line, std::size_t at) {
  // Keeps both digits inside the line; a record cut short gives -1 instead of a read past its end.
  if (at + 2 > line.size()) return -1;
  const int high = HexValue(line[at]);
  const int low = HexValue(line[at + 1]);
  return high < 0 || low < 0 ? -1 : high * 16 + low;
}

bool ReadLine(std::istream& in, std::string& line) {
  if (!std::getline(in, line)) return false;
  // The file is opened in binary mode, so a Windows line end leaves its '\r' here.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

// The sum of count + 5 bytes from character 2 must end in 0x00. A record whose
// digits are missing or not hexadecimal cannot be summed and counts as wrong.
bool ChecksumHolds(const std::string& line) {
  // The 5 are the count itself, two offset bytes, the type and the checksum. ":00000001FF" has
  // count 0 and sums to 0x100, whose low byte is 0.
  const int count = ByteAt(line, 1);
  if (count < 0) return false;
  unsigned sum = 0;
  for (int i = 0; i < count + 5; ++i) {
    const int byte = ByteAt(line, 1 + 2 * static_cast<std::size_t>(i));
    if (byte < 0) return false;
    sum += static_cast<unsigned>(byte);
  }
  return (sum & 0xFF) == 0;
}

bool Skippable(const std::string& line) {
  return line.empty() || line[0] == ' ' || line[0] == '\t' || line[0] == '\r' || line[0] == '\n';
}

enum class Region { None, Program, UserId, Config, Eeprom };

struct Placement {
  Region region = Region::None;
  std::uint32_t rowAddress = 0;
};

// `upper` holds address bits 16 and up: upper 0x0001 with offset 0x2345 gives program row
// 0x012340. EEPROM rows drop it and count from 0.
Placement Place(std::uint32_t upper, std::uint32_t offset) {
  const std::uint32_t row = offset & 0xFFF0;
  if (upper <= 0x001F) return {Region::Program, upper * 0x10000 + row};
  if (upper == 0x0020) return {Region::UserId, 0x200000 + row};
  if (upper == 0x0030) return {Region::Config, 0x300000 + row};
  if (upper == 0x00F0) return {Region::Eeprom, row};
  return {};
}

// "AAAAAA BB BB ... BB \r\n": 55 characters and the line end.
void FormatRow(std::uint32_t address, const std::uint8_t* bytes, char* text) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  // Filled from the right, one hex digit per step, so the address always takes six digits.
  for (int i = 5; i >= 0; --i, address >>= 4) text[i] = kDigits[address & 0xF];
  text[6] = ' ';
  char* at = text + 7;
  for (int i = 0; i < 16; ++i) {
    *at++ = kDigits[bytes[i] >> 4];
    *at++ = kDigits[bytes[i] & 0xF];
    *at++ = ' ';
  }
  *at++ = '\r';
  *at = '\n';
}

// 6 address digits, a blank, 16 times 3 characters and the two of the line end. There is no
// terminating zero, so the text must be written by length.
constexpr std::size_t kRowLineLength = 57;

}  // namespace

std::filesystem::path HexPathIn(const std::filesystem::path& folder, const std::string& path) {
  // The command line's text is UTF-8 (on Windows, where a plain string would
  // be read in the ANSI code page).
  const std::filesystem::path given = platform::PathFromUtf8(path);
  return given.is_absolute() ? given : folder / given;
}

int CheckHexStream(std::istream& in) {
  std::string line;
  // The first line is read apart from the loop so that an empty file is told from one that lacks
  // its end record.
  if (!ReadLine(in, line)) return in.bad() ? kHexUnreadable : kHexEmpty;
  for (;;) {
    if (!line.empty() && line[0] == ':') {
      if (!ChecksumHolds(line)) return kHexBadChecksum;
      // The type can be read here because the checksum has already proved at least five bytes.
      // Lines after the end record are not looked at.
      if (ByteAt(line, 7) == 0x01) return kHexOk;
    } else if (!Skippable(line)) {
      return kHexBadLine;
    }
    if (!ReadLine(in, line)) return in.bad() ? kHexUnreadable : kHexNoEndRecord;
  }
}

int CheckHexFile(const std::filesystem::path& folder, const std::string& path) {
  std::ifstream in(HexPathIn(folder, path), std::ios::binary);
  if (!in) return kHexUnreadable;
  return CheckHexStream(in);
}

int SplitHexStream(std::istream& in, const RegionStreams& out, SplitFailure& failure) {
  int step = kStepReading;
  // Takes `step` by reference, so a failure reports the step reached at the moment of the call.
  auto fail = [&](int number, std::string description) {
    failure = {number, step, std::move(description)};
    return -1;
  };
  std::array<std::uint8_t, kRowBufferSize> rowBuffer{};
  std::uint32_t upper = 0;
  int programRows = 0;
  std::string line;
  while (ReadLine(in, line)) {
    // Bytes of a row that the record does not cover come out as FF, and nothing carries over from
    // the record before.
    rowBuffer.fill(0xFF);
    if (line.empty() || line[0] != ':') continue;
    const int count = ByteAt(line, 1);
    const int offsetHigh = ByteAt(line, 3);
    const int offsetLow = ByteAt(line, 5);
    const int type = ByteAt(line, 7);
    step = kStepRecordRead;
    if (count < 0 || offsetHigh < 0 || offsetLow < 0 || type < 0)
      return fail(kConversionError, "bad record field");
    const auto offset = static_cast<std::uint32_t>(offsetHigh * 256 + offsetLow);
    if (type == 0x01) break;
    if (type == 0x04) {
      const int high = ByteAt(line, 9);
      const int low = ByteAt(line, 11);
      if (high < 0 || low < 0) return fail(kConversionError, "bad extended address");
      // Stays in force for the data records that follow until the next type 04; before the first
      // one it is 0.
      upper = static_cast<std::uint32_t>(high * 256 + low);
      continue;
    }
    if (type != 0x00) continue;
    // The record keeps its place within the row: offset 0x0008 with 16 bytes gives start 8 and end
    // 24, hence two rows, each padded with FF on one side.
    const std::size_t start = offset & 0x000F;
    const std::size_t end = start + static_cast<std::size_t>(count);
    if (end > kRowBufferSize) return fail(kConversionError, "record reaches beyond its row buffer");
    for (int i = 0; i < count; ++i) {
      const int byte = ByteAt(line, 9 + 2 * static_cast<std::size_t>(i));
      if (byte < 0) return fail(kConversionError, "bad data byte");
      rowBuffer[start + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(byte);
    }
    const Placement place = Place(upper, offset);
    std::ostream* sink = nullptr;
    switch (place.region) {
      case Region::Program:
        sink = out.prog;
        step = kStepWriteProg;
        break;
      case Region::UserId:
        sink = out.userId;
        step = kStepWriteUserId;
        break;
      case Region::Config:
        sink = out.config;
        step = kStepWriteConfig;
        break;
      case Region::Eeprom:
        sink = out.ee;
        step = kStepWriteEe;
        break;
      case Region::None:
        // Continues the outer loop, so data outside the four regions is dropped and `sink` is
        // never null below.
        continue;
    }
    char text[kRowLineLength];
    for (std::size_t row = 0; row < end; row += 16) {
      // `end` is at most 256 and `row` a multiple of 16, so the 16 bytes read stay inside the
      // buffer.
      FormatRow(place.rowAddress + static_cast<std::uint32_t>(row), rowBuffer.data() + row, text);
      if (!sink->write(text, kRowLineLength)) return fail(errno, std::strerror(errno));
      if (place.region == Region::Program) ++programRows;
    }
  }
  // ReadLine also returns false at a normal end of file; only a real read error counts as failure.
  if (in.bad()) return fail(errno, std::strerror(errno));
  return programRows;
}

std::string SplitFailureText(const SplitFailure& failure) {
  return "ERR " + std::to_string(failure.number) + "/" + std::to_string(failure.step) + " (" +
         failure.description + ")";
}

}  // namespace programmer
