#pragma once
// The message lookup that the program hands to the meter layer, bound to a
// config.xml.
#include <filesystem>

#include "config/config_file.h"
#include "config/lookup_function.h"

namespace config {

// Looks every message up in the config.xml at `configPath`, in the language
// chosen there (localised_lookup.h); each call sees the file as it is then.
MessageLookup MessageLookupFor(const std::filesystem::path& configPath);
// The same through `file`, sharing what it keeps of the parsed file.
MessageLookup MessageLookupFor(const ConfigFile& file);

// The lookup of the program: its config.xml (config_location.h), in the
// language chosen there.
MessageLookup ProgramMessageLookup();

}  // namespace config
