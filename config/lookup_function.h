#pragma once
// The message lookup that the program hands to the meter layer: the text for a
// key (the English text) in a language, or the default. The program passes the
// configuration file's lookup; tests pass their own. It lives with the
// configuration, which supplies it, so that the meter layer depends on the
// configuration and never the other way round.
#include <functional>
#include <string>

namespace config {

using MessageLookup = std::function<std::string(const std::string& language, const std::string& key,
                                                const std::string& fallback)>;

// The language the program always asks for.
inline constexpr const char* kLanguage = "English";

}  // namespace config
