#pragma once
// The programmer's settings, filled from the command line and the INI file
// before the window shows and only read afterwards.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace programmer {

class PrivateFolder;

// The four region files that the HEX loader writes: their bare names from the
// section [PIC18FBOOT], and for a run that programs, paths into the run's
// private folder.
struct RegionFiles {
  std::string ProgFile;    // progmem
  std::string EeFile;      // eedata
  std::string UserIdFile;  // userid
  std::string ConfigFile;  // config
};

struct Settings {
  std::string Device;   // upper-cased device key
  std::string Target;   // chip names the device may carry
  std::string HexFile;  // upper-cased, as messages show it
  // The path as the caller wrote it: on a file system whose names are
  // case-sensitive the upper-cased HexFile may name no file at all.
  std::string HexPath;
  bool NoProg = false;
  bool IdOnly = false;
  bool BootLoop = false;
  bool SpyMode = false;
  std::int32_t UsbID = -1;
  bool OldMode = false;
  bool TryBoth = false;
  std::uint8_t CmdLen = 9;
  std::uint8_t CmdVal = 23;
  // No window and no dialog; messages on standard error and an exit status.
  bool Batch = false;

  RegionFiles regions;
  // Where the INI file lies, and against which a relative HEX path is taken.
  std::filesystem::path folder;
  // The region files' private folder for this run (their names are then
  // absolute paths into it); none for a run that programs nothing.
  std::shared_ptr<PrivateFolder> regionFolder;
};

}  // namespace programmer
