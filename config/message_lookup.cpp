#include "config/message_lookup.h"

#include "config/config_file.h"
#include "config/config_location.h"
#include "config/localised_lookup.h"
#include "config/program_folder.h"

namespace config {

meter::MessageLookup MessageLookupFor(const std::filesystem::path& configPath) {
  return [file = ConfigFile(configPath)](const std::string& language, const std::string& key,
                                         const std::string& fallback) {
    return file.LookupMessage(language, key, fallback);
  };
}

meter::MessageLookup ProgramMessageLookup() { return LocalisedLookup(ConfigFor(ProgramFolder())); }

}  // namespace config
