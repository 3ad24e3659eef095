/*
 * Turns the command line and the INI file into the settings of one run, or shows a message and
 * gives nothing back. Startup drives it: it loads the INI file first because the command line is
 * parsed against it, then checks connection, device and target, then settles the bootload command
 * and the region file names. A check that fails ends the run there through Fail, while the
 * parser's own warnings are shown and the checks go on. The region files' private folder comes
 * last, once nothing else can refuse the run.
 */
#include "programmer/core/startup.h"

#include "platform/utf8_path.h"
#include "programmer/core/command_line.h"
#include "programmer/core/ini_file.h"
#include "programmer/core/region_folder.h"
#include "programmer/core/text.h"

namespace programmer {

std::filesystem::path IniPath(const std::filesystem::path& folder) {
  return folder / (std::string(kProgrammerTitle) + ".INI");
}

platform::Message ProgrammerMessage(std::string text, platform::Icon icon) {
  platform::Message message;
  message.text = std::move(text);
  message.caption = kProgrammerTitle;
  message.icon = icon;
  return message;
}

std::string HelpText() {
  static const char* const lines[] = {
      "Command line parameters: <opt1>;<opt2>;<opt3> ...",
      "    device=<dev>",
      "    prg=<hex file>",
      "    usbid=<cxn>",
      "    cmdlen=<len>",
      "    noprog               Do not program (config bits only)",
      "    idonly               Read and display device ID",
      "    boot                 Loop trying to force bootload",
      "    old_mode             Use top-of-EEPROM as run-mode byte",
      "    try_both             Use both 0xFF and top-of-EEPROM (old_style) as run-mode byte",
      "",
      "    <dev> k-node/k-nodepile/k-rec/k-motor/dorvane/k-node5-12/k-node12-24",
      "",
      "    <hex file> .HEX file to program",
      "    <cxn> USB connection to use (typically 1)",
      "    <len> length of BOOTLOAD command for use with IDONLY option, default is 9",
      "            (should be 8 for k-Rec)",
  };
  std::string text;
  for (const char* line : lines) {
    // Tests the joined text, not the line: the first line gets no break before it, and the empty
    // entries still come out as blank lines.
    if (!text.empty()) text += "\r\n";
    text += line;
  }
  return text;
}

namespace {
// A bootload command length or code: whole, and within the command buffer for
// a length. Nothing otherwise.
std::optional<std::uint8_t> CommandByte(const std::optional<std::int64_t>& value, int highest) {
  // The range is checked on the 64-bit value before narrowing, since 256 would otherwise wrap to
  // 0. `highest` must not exceed 255.
  if (!value || *value < 0 || *value > highest) return std::nullopt;
  return static_cast<std::uint8_t>(*value);
}

// Returns false so that a bool check can show its message and fail in one statement; Startup
// ignores the result and returns nothing itself.
bool Fail(platform::Prompter& prompter, const std::string& text) {
  prompter.show(ProgrammerMessage(text, platform::Icon::Critical));
  return false;
}

// Step 8: the bootload command from the device's section, or for an
// identification without a device from the CMDLEN option and code 23.
bool SetBootloadCommand(Settings& settings, const IniFile& ini,
                        const std::optional<std::int64_t>& cmdLenOption, platform::Prompter& prompter) {
  // Startup has already refused a named device without a target, so an empty Target here means an
  // identification without a device.
  if (settings.Target.empty()) {
    const auto length = CommandByte(cmdLenOption.value_or(9), kMaxCommandLength);
    if (!length) return Fail(prompter, "CMDLEN must be a number from 0 to 51");
    settings.CmdLen = *length;
    settings.CmdVal = 23;
    return true;
  }
  // With a device, its INI section alone decides and the CMDLEN option is not consulted.
  const std::string lengthText = ini.ReadIniValue(settings.Device, "CMDLEN");
  const auto length = CommandByte(ParseDecimal(lengthText), kMaxCommandLength);
  if (!length)
    return Fail(prompter, "Device " + settings.Device + ": CMDLEN \"" + lengthText +
                              "\" in PROGRAMMER.INI is not a number from 0 to 51");
  const std::string codeText = ini.ReadIniValue(settings.Device, "CMDVAL");
  const auto code = CommandByte(ParseDecimal(codeText), 255);
  if (!code)
    return Fail(prompter, "Device " + settings.Device + ": CMDVAL \"" + codeText +
                              "\" in PROGRAMMER.INI is not a number from 0 to 255");
  // Stored only once both values have passed, so a bad CMDVAL does not leave a new length beside
  // an old code.
  settings.CmdLen = *length;
  settings.CmdVal = *code;
  return true;
}
}  // namespace

std::optional<Settings> Startup(const std::string& commandLine, const std::filesystem::path& folder,
                                platform::Prompter& prompter) {
  // Tested before the INI file is loaded, so the help text shows even where that file is missing.
  if (Trim(commandLine).empty()) {
    prompter.show(ProgrammerMessage(HelpText(), platform::Icon::None));
    return std::nullopt;
  }
  const auto ini = IniFile::Load(IniPath(folder));
  if (!ini) {
    Fail(prompter, std::string("Parameter file ") + kProgrammerTitle + ".INI missing");
    return std::nullopt;
  }
  Settings settings;
  settings.folder = folder;
  const auto parsed = ParseCommandLine(commandLine, *ini, settings, [&](const std::string& text) {
    prompter.show(ProgrammerMessage(text, platform::Icon::Warning));
  });
  // Set after parsing, so this device gets both modes whether or not the options were given.
  if (settings.Device == "K-REC") settings.OldMode = settings.TryBoth = true;
  // -1 is the default in Settings and so stands for "not given".
  if (settings.UsbID == -1) {
    Fail(prompter, "USB device ID not supplied");
    return std::nullopt;
  }
  if (settings.Device.empty() && !settings.IdOnly) {
    Fail(prompter, "Device not specified");
    return std::nullopt;
  }
  if (!settings.Device.empty() && settings.Target.empty()) {
    Fail(prompter, "Device " + settings.Device + " not found in PROGRAMMER.INI");
    return std::nullopt;
  }
  if (!SetBootloadCommand(settings, *ini, parsed.cmdLenOption, prompter)) return std::nullopt;
  // Bare file names always: a name with folders in it cannot lead elsewhere.
  const auto regionName = [&](const char* key) {
    return platform::Utf8FromPath(platform::PathFromUtf8(ini->ReadIniValue("PIC18FBOOT", key)).filename());
  };
  // Filled by position in the order of RegionFiles; all four are strings, so the compiler would
  // not notice two of them swapped.
  settings.regions = {regionName("progmem"), regionName("eedata"), regionName("userid"),
                      regionName("config")};
  // A run that programs nothing splits no HEX file and needs no folder.
  if (!settings.NoProg) {
    // Needs the bare names set above, which become paths into the folder. An empty error text
    // means success.
    if (const auto error = PlaceRegionFilesPrivately(settings); !error.empty()) {
      Fail(prompter, error);
      return std::nullopt;
    }
  }
  return settings;
}

}  // namespace programmer
