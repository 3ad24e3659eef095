#pragma once
// Messages in the language the user chose. The program asks for every message
// in English, the language of its keys; config.xml names the chosen language
// (Configuration/Langue), and a message that language has is shown in it. A
// key the chosen language lacks falls back to English, where the file
// completes itself as ever: a translation never fills up with English texts.
#include <string>

#include "config/config_file.h"
#include "config/lookup_function.h"

namespace config {

// The text of `key` for a lookup in `language`: in the chosen language when
// `language` is English and the chosen language holds the key, else the
// ordinary lookup in `language`.
std::string LookupLocalised(const ConfigFile& file, const std::string& language, const std::string& key,
                            const std::string& fallback);

// The same, as the lookup handed to the meter layer.
MessageLookup LocalisedLookup(ConfigFile file);

}  // namespace config
