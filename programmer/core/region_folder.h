#pragma once
// The region files of a run whose program folder cannot be written (an
// installed programmer): they go to a private folder made for the run (mode
// 0700, a name nobody else can take), removed with its files when the run ends.
#include <filesystem>
#include <memory>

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
// folder lives as long as the last copy of `settings`. False when it could
// not be made; the settings are then left alone.
bool PlaceRegionFilesPrivately(Settings& settings);

}  // namespace programmer
