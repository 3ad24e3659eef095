/*
 * Joins the program's arguments into one text and reads the options out of it. HasOption and
 * ParseCommandLine walk that text the same way: GetToken cuts the next option off at ";", then its
 * name at "=", and what is left of the option is the value. ParseCommandLine stores what it finds
 * in the caller's settings, except CMDLEN, which it returns.
 */
#include "programmer/core/command_line.h"

#include <limits>

#include "programmer/core/text.h"

namespace programmer {

std::string JoinArguments(int argc, const char* const* argv) {
  std::string line;
  // argv[0] is the program itself, so options begin at 1; with no arguments the text stays empty.
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  return line;
}

std::string TargetSection(const std::string& device) {
  return device == "K-NODEPILE" ? "K-NODE" : device;
}

bool HasOption(const std::string& commandLine, const std::string& name) {
  std::string rest = commandLine;
  const std::string wanted = ToUpper(name);
  while (!Trim(rest).empty()) {
    std::string option = GetToken(rest, ';');
    if (ToUpper(Trim(GetToken(option, '='))) == wanted) return true;
  }
  return false;
}

namespace {
// A device identifier is 32 bits: accepted as signed or as unsigned decimal,
// either way the same 32 bits.
std::optional<std::int32_t> AsDeviceId(std::int64_t value) {
  // 4294967295 and -1 both come out as -1, while 4294967296 is refused.
  if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::uint32_t>::max())
    return std::nullopt;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}
}  // namespace

// Options apply from left to right, so a later DEVICE or PRG replaces an earlier one. Flags are
// only set here, never cleared, and an unknown name is passed over silently.
ParsedOptions ParseCommandLine(const std::string& commandLine, const IniFile& ini, Settings& settings,
                               const std::function<void(const std::string&)>& warn) {
  ParsedOptions parsed;
  std::string rest = commandLine;
  while (!Trim(rest).empty()) {
    std::string option = GetToken(rest, ';');
    const std::string name = ToUpper(Trim(GetToken(option, '=')));
    const std::string value = Trim(option);
    if (name == "DEVICE") {
      settings.Device = ToUpper(value);
      // Looks up the name stored just above, so Device has to be assigned first.
      settings.Target = ini.ReadIniValue(TargetSection(settings.Device), "TARGET");
    } else if (name == "PRG") {
      settings.HexFile = ToUpper(value);
      // Keeps the case as typed, since a case-sensitive file system would not find the upper-cased
      // name.
      settings.HexPath = value;
    } else if (name == "USBID") {
      const auto number = ParseDecimal(value);
      if (!number) {
        warn("USB ID must be numeric");
      } else if (const auto id = AsDeviceId(*number)) {
        settings.UsbID = *id;
      } else {
        warn("USB ID out of range");
      }
    } else if (name == "NOPROG") {
      settings.NoProg = true;
    } else if (name == "IDONLY") {
      settings.IdOnly = settings.NoProg = true;
    } else if (name == "BOOT") {
      settings.BootLoop = settings.NoProg = true;
    } else if (name == "SPY") {
      settings.SpyMode = true;
    } else if (name == "OLD_MODE") {
      settings.OldMode = true;
    } else if (name == "TRY_BOTH") {
      settings.TryBoth = true;
    } else if (name == "CMDLEN") {
      if (const auto number = ParseDecimal(value)) parsed.cmdLenOption = *number;
    } else if (name == "BATCH") {
      settings.Batch = true;
    }
  }
  return parsed;
}

}  // namespace programmer
