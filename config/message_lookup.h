#pragma once
// The message lookup that the program hands to the meter layer, bound to a
// config.xml.
#include <filesystem>

#include "config/config_file.h"
#include "meter/message_lookup.h"

namespace config {

// Looks every message up in the config.xml at `configPath`; each call sees
// the file as it is then.
meter::MessageLookup MessageLookupFor(const std::filesystem::path& configPath);
// The same through `file`, sharing what it keeps of the parsed file.
meter::MessageLookup MessageLookupFor(const ConfigFile& file);

// The lookup of the program: config.xml in the program folder.
meter::MessageLookup ProgramMessageLookup();

}  // namespace config
