#include "config/message_lookup.h"

#include "config/config_file.h"
#include "config/program_folder.h"

namespace config {

meter::MessageLookup MessageLookupFor(const std::filesystem::path& configPath) {
  return MessageLookupFor(ConfigFile(configPath));
}

meter::MessageLookup MessageLookupFor(const ConfigFile& file) {
  return [file](const std::string& language, const std::string& key, const std::string& fallback) {
    return file.LookupMessage(language, key, fallback);
  };
}

meter::MessageLookup ProgramMessageLookup() { return MessageLookupFor(ConfigPath()); }

}  // namespace config
