/*
 * Picks the ConfigFile constructor by whether the program folder can be written: one path for both
 * reading and saving, or the user's path for saving with the shipped file as its defaults.
 */
#include "config/config_location.h"

#include "config/program_folder.h"
#include "platform/user_folders.h"
#include "platform/writable_folder.h"

namespace config {

std::filesystem::path UserConfigPath() {
  return platform::UserConfigFolder() / kConfigFileName;
}

ConfigFile ConfigFor(const std::filesystem::path& programFolder) {
  return ConfigFor(programFolder, platform::IsWritableFolder(programFolder));
}

ConfigFile ConfigFor(const std::filesystem::path& programFolder, bool programFolderWritable) {
  const auto shipped = programFolder / kConfigFileName;
  if (programFolderWritable) return ConfigFile(shipped);
  return ConfigFile(UserConfigPath(), shipped);
}

}  // namespace config
