/*
 * Tries the chosen language first with a search that adds nothing to the file, then falls back to
 * the ordinary lookup, which may add the key.
 */
#include "config/localised_lookup.h"

#include "config/text_compare.h"

namespace config {

std::string LookupLocalised(const ConfigFile& file, const std::string& language, const std::string& key,
                            const std::string& fallback) {
  if (EqualsNoCase(language, kLanguage)) {
    const std::string chosen = file.Language();
    if (!EqualsNoCase(chosen, kLanguage)) {
      if (auto text = file.FindMessage(chosen, key)) return *text;
    }
  }
  return file.LookupMessage(language, key, fallback);
}

MessageLookup LocalisedLookup(ConfigFile file) {
  // The function holds its own ConfigFile, so it does not depend on the caller's object staying
  // alive.
  return [file = std::move(file)](const std::string& language, const std::string& key,
                                  const std::string& fallback) {
    return LookupLocalised(file, language, key, fallback);
  };
}

}  // namespace config
