#pragma once
// The message lookup that the program hands to the meter layer, bound to a
// config.xml.
#include <filesystem>

#include "meter/message_lookup.h"

namespace config {

// Looks every message up in the config.xml at `configPath`, read afresh at
// each call, in the language chosen there (localised_lookup.h).
meter::MessageLookup MessageLookupFor(const std::filesystem::path& configPath);

// The lookup of the program: its config.xml (config_location.h), in the
// language chosen there.
meter::MessageLookup ProgramMessageLookup();

}  // namespace config
