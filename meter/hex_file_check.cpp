/*
 * Builds the verdict on a HEX file in two passes over one stream: CheckHexStream tests the
 * records, then ProgramRows splits them into 16-byte rows, which are merged into one image for the
 * address checks. HexFileRefusal runs the steps in order and returns the first reason found. The
 * helpers that find a reason return only its clause ("it is empty"), and HexFileRefusal puts the
 * file's name in front. An empty optional means no objection, except from DorvaneFlash, where it
 * means that the range is unknown.
 */
#include "meter/hex_file_check.h"

#include <fstream>
#include <sstream>
#include <vector>

#include "platform/utf8_path.h"
#include "programmer/core/hex_file.h"
#include "programmer/core/ini_file.h"
#include "programmer/core/row_file.h"
#include "programmer/core/text.h"

namespace meter {
namespace {

// Both ends are inclusive: `high` is the last address of the range, not the one after it.
struct FlashRange {
  std::uint32_t low = 0;
  std::uint32_t high = 0;
};

// The program memory of the Dorvane's chip, as fwloader will erase it.
std::optional<FlashRange> DorvaneFlash(const std::filesystem::path& programFolder) {
  const auto ini = programmer::IniFile::Load(programFolder / "fwloader.INI");
  if (!ini) return std::nullopt;
  // TARGET is read as chip names separated by white space, each naming a section of its own. The
  // first chip with two readable ends in the right order decides; later ones are not looked at.
  std::istringstream chips(ini->ReadIniValue("DORVANE", "TARGET"));
  for (std::string chip; chips >> chip;) {
    const auto low = programmer::ParseHex32(ini->ReadIniValue(chip, "pmrangelow"));
    const auto high = programmer::ParseHex32(ini->ReadIniValue(chip, "pmrangehigh"));
    if (low && high && *low <= *high) return FlashRange{*low, *high};
  }
  return std::nullopt;
}

std::string Address(std::uint32_t address) {
  return "0x" + programmer::HexDigits(address, 4);
}

std::optional<std::string> NotWellFormed(int check) {
  switch (check) {
    case programmer::kHexOk:
      return std::nullopt;
    case programmer::kHexEmpty:
      return "it is empty";
    case programmer::kHexBadChecksum:
      return "a record's checksum does not hold (the file is damaged)";
    case programmer::kHexBadLine:
      return "it holds a line that is not an Intel HEX record";
    case programmer::kHexNoEndRecord:
      return "it has no end record (the file is cut short)";
    // A code without a case of its own ends here, so an unknown result refuses the file instead of
    // letting it pass.
    default:
      return "it cannot be read";
  }
}

// The program rows as fwloader would write them, or why there are none.
std::optional<std::string> ProgramRows(std::istream& in, std::vector<programmer::Row>& rows) {
  std::ostringstream prog, ee, userId, config;
  programmer::SplitFailure failure;
  // A negative count is a failure and 0 means no program rows. Only the `prog` part is used below;
  // the other three streams just receive their share of the split.
  const int count = programmer::SplitHexStream(in, {&prog, &ee, &userId, &config}, failure);
  if (count < 0) return "it cannot be split into rows: " + programmer::SplitFailureText(failure);
  if (count == 0) return "it holds no program";
  std::istringstream lines(prog.str());
  for (std::string line; std::getline(lines, line);) {
    // getline removes only the line feed, so a row ended by CR LF still carries its CR.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto row = programmer::ParseRowLine(line);
    if (!row) return "it holds a program row that cannot be read back";
    rows.push_back(*row);
  }
  return std::nullopt;
}

// With a flash of 0x0200 to 0x7FFF, a row at 0x01F0 is refused as too low and one at 0x8000 as too
// high, since a row's last byte is at its address plus 15. The row at 0x7FF0 just fits, but it is
// the marker row.
std::optional<std::string> OutsideFlash(const std::vector<programmer::Row>& image, const FlashRange& flash) {
  for (const auto& row : image) {
    if (row.address < flash.low)
      return "it writes at " + Address(row.address) + ", inside the boot loader below " + Address(flash.low);
    if (row.address + 15 > flash.high)
      return "it writes at " + Address(row.address) + ", beyond the flash the programmer erases (up to " +
             Address(flash.high) + ")";
  }
  // The programmer fills the last row with its end marker.
  const std::uint32_t markerRow = flash.high & 0xFFFFF0u;
  // A marker row of nothing but 0xFF passes: that is how erased flash reads, so the marker
  // overwrites no program byte.
  for (const auto& row : image)
    if (row.address == markerRow)
      for (auto byte : row.bytes)
        if (byte != 0xFF)
          return "its row " + Address(markerRow) +
                 " holds program bytes, where the programmer writes its end marker";
  return std::nullopt;
}

// The address 0x0201 splits into row 0x0200 and byte 1 of that row. The first row with that
// address decides, so the image must already be merged; without such a row the answer is no.
bool StartsAnApplication(const std::vector<programmer::Row>& image) {
  for (const auto& row : image)
    if (row.address == (kApplicationCheckAddress & 0xFFFFF0u))
      return row.bytes[kApplicationCheckAddress & 0xF] == kApplicationCheckByte;
  return false;
}

}  // namespace

std::optional<std::string> HexFileRefusal(const std::filesystem::path& hexFile,
                                          const std::filesystem::path& programFolder) {
  const std::string name = "The HEX file " + platform::Utf8FromPath(hexFile) + " cannot be programmed: ";
  std::ifstream in(hexFile, std::ios::binary);
  if (!in) return name + "it cannot be read";
  if (auto why = NotWellFormed(programmer::CheckHexStream(in))) return name + *why;
  // The first pass can leave the stream at its end with its fail bit set, and seekg does nothing
  // on a failed stream. The flags are therefore cleared before the rewind.
  in.clear();
  in.seekg(0);
  std::vector<programmer::Row> rows;
  if (auto why = ProgramRows(in, rows)) return name + *why;
  const auto image = programmer::MergedImage(rows);
  // Without a range, both the address limits and the marker row go unchecked; the application
  // start is still required.
  if (const auto flash = DorvaneFlash(programFolder))
    if (auto why = OutsideFlash(image, *flash)) return name + *why;
  if (!StartsAnApplication(image))
    return name + "it holds no application start at " + Address(kApplicationCheckAddress) +
           " (the meter would stay in its boot loader)";
  return std::nullopt;
}

}  // namespace meter
