/*
 * Every overload ends in a LocalisedLookup: a path is first wrapped in a ConfigFile, and the
 * program's own lookup takes what ConfigFor gives for the program folder.
 */
#include "config/message_lookup.h"

#include "config/config_file.h"
#include "config/config_location.h"
#include "config/localised_lookup.h"
#include "config/program_folder.h"

namespace config {

MessageLookup MessageLookupFor(const std::filesystem::path& configPath) {
  return MessageLookupFor(ConfigFile(configPath));
}

MessageLookup MessageLookupFor(const ConfigFile& file) {
  return LocalisedLookup(file);
}

MessageLookup ProgramMessageLookup() {
  return LocalisedLookup(ConfigFor(ProgramFolder()));
}

}  // namespace config
