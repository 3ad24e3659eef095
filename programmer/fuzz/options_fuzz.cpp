// The command line and the INI file on any text: the INI file's first part
// is the input up to a NUL byte, the command line the rest.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "programmer/core/command_line.h"
#include "programmer/core/ini_file.h"
#include "programmer/core/text.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const auto split = input.find('\0');
  const std::string iniText = input.substr(0, split);
  const std::string commandLine = split == std::string::npos ? std::string() : input.substr(split + 1);

  const auto ini = programmer::IniFile::Parse(iniText);
  for (const char* section : {"DORVANE", "K-NODE", "DEVICELIST", "PIC18FBOOT"})
    for (const char* key : {"TARGET", "CMDLEN", "progmem", "144"})
      Require(ini.ReadIniValue(section, key).size() <= programmer::IniFile::kMaxValueLength);

  programmer::Settings settings;
  int warnings = 0;
  const auto parsed =
      programmer::ParseCommandLine(commandLine, ini, settings, [&](const std::string&) { ++warnings; });
  Require(settings.Device == programmer::ToUpper(settings.Device));
  Require(settings.HexFile == programmer::ToUpper(settings.HexPath));
  Require(!settings.IdOnly || settings.NoProg);
  Require(!settings.BootLoop || settings.NoProg);
  Require(settings.Target.size() <= programmer::IniFile::kMaxValueLength);
  (void)parsed;

  // GetToken always shortens what is left, so parsing always ends.
  std::string rest = commandLine;
  while (!programmer::Trim(rest).empty()) {
    const std::size_t before = rest.size();
    programmer::GetToken(rest, ';');
    Require(rest.size() < before);
  }
  return 0;
}
