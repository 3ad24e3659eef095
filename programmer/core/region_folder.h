#pragma once
// The region files of every run go to a private folder made for the run
// (mode 0700, a name nobody else can take) and removed with its files when the
// run ends: two runs at once, from one program folder, never read each other's
// rows, and an installed programmer never writes beside itself.
#include <filesystem>
#include <memory>
#include <string>

#include "programmer/core/settings.h"

namespace programmer {

class PrivateFolder {
 public:
  // Throws std::filesystem::filesystem_error when no folder can be made.
  PrivateFolder();
  ~PrivateFolder();
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Points the four region files into a new private folder, by the file names
// of the INI file only (a name with folders in it cannot lead elsewhere). The
// folder lives as long as the last copy of `settings`. Empty on success;
// otherwise why the folder could not be made, and the settings are left alone.
std::string PlaceRegionFilesPrivately(Settings& settings);

// Where the region file `name` (UTF-8 text, a bare name or one placed in the
// private folder) is opened from.
std::filesystem::path RegionFilePath(const std::filesystem::path& folder, const std::string& name);

}  // namespace programmer
