#include "config/config_location.h"

#include "config/program_folder.h"
#include "platform/user_folders.h"
#include "platform/writable_folder.h"

namespace config {

std::filesystem::path UserConfigPath() { return platform::configHome() / "dorvane" / kConfigFileName; }

ConfigFile ConfigFor(const std::filesystem::path& programFolder) {
  const auto shipped = programFolder / kConfigFileName;
  if (platform::IsWritableFolder(programFolder)) return ConfigFile(shipped);
  return ConfigFile(UserConfigPath(), shipped);
}

}  // namespace config
